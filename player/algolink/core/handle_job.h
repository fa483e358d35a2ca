#pragma once
// Jobs that send one message each to the algorithm server. A job lives on its caller's stack: built, given
// its parameters, executed once on the caller's thread.

#include <chrono>
#include <cstdint>
#include <string>

#include "player/algolink/core/socket_comm.h"

class CJob {
public:
    // Takes the next job id of the process; the first job gets 1.
    CJob();
    virtual ~CJob() = default;
    virtual int32_t execute() = 0;
    int32_t GetJobId() const { return m_nJobId; }

protected:
    int32_t m_nJobId;
};

// One outgoing message, sent only on the connection it was made for: a report made for a connection that has
// since closed, or been replaced by a new one, is dropped.
class HandleJob1 : public CJob {
public:
    explicit HandleJob1(CSocketComm& socket, std::chrono::milliseconds writeTimeout =
                                                 std::chrono::milliseconds(CSocketComm::kDefaultTimeoutMs));
    // 0 when the message was sent, -1 otherwise. A write that fails closes the connection, which leads to
    // the reconnection.
    int32_t execute() override;

    int32_t m_nType = 0;
    std::string m_strData;
    uint64_t m_nConnection = 0;  // the connection the job was made for; 0: none

private:
    CSocketComm& socket_;
    std::chrono::milliseconds writeTimeout_;
};

// Sets the job's connection when it is not 0, the message type, and the payload when it is not null.
void SetJobParam(HandleJob1& job, uint64_t connection, int32_t type, const char* payload);
