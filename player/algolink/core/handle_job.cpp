/*
 * Sends one packed message on the connection the job was made for. SetJobParam fills in
 * connection, type and text; execute checks the connection, packs the frame and hands it to the
 * socket together with the connection number. Exceptions inside execute also end as -1.
 */
#include "player/algolink/core/handle_job.h"

#include <array>
#include <atomic>
#include <vector>

#include "player/algolink/core/alg_message.h"
#include "player/base/core/log.h"

namespace {

std::atomic<int32_t> g_lastJobId{0};

// The frame buffer that most reports fit in.
constexpr size_t kSmallFrameBytes = 32768 + 13;

}  // namespace

CJob::CJob() : m_nJobId(++g_lastJobId) {}

HandleJob1::HandleJob1(CSocketComm& socket, std::chrono::milliseconds writeTimeout)
    : socket_(socket), writeTimeout_(writeTimeout) {}

int32_t HandleJob1::execute() {
    try {
        // Saves the packing when the connection is gone already. It can still change before the
        // write, so WriteComm compares the number again under its lock.
        if (m_nConnection == 0 || socket_.GetConnectionId() != m_nConnection) {
            LogInfoA(ZV_LOG_LOCATION("HandleJob1::execute"), "socket连接断开,不需要发送数据,flag");
            return -1;
        }
        const size_t needed = zv::algolink::AlgFrameBufferSize(m_strData.size());
        std::array<uint8_t, kSmallFrameBytes> small{};
        std::vector<uint8_t> large;
        uint8_t* frame = small.data();
        size_t frameSize = small.size();
        // The small buffer has 32781 bytes. A text of 10922 bytes needs 3 * 10922 + 13 = 32779 and
        // fits; one of 10923 needs 32782 and goes to the heap.
        if (needed > small.size()) {
            large.assign(needed, 0);
            frame = large.data();
            frameSize = large.size();
        }
        int32_t bodyLength = 0;
        if (PackAlgMessage(static_cast<uint32_t>(m_nType), frame, frameSize, m_strData, &bodyLength) != 0)
            return -1;
        const int32_t sent =
            socket_.WriteComm(reinterpret_cast<const char*>(frame),
                              static_cast<int32_t>(zv::algolink::kAlgHeaderSize) + bodyLength,
                              static_cast<int32_t>(writeTimeout_.count()), m_nConnection);
        // WriteComm returns 0 when time ran out before the first byte, so 0 counts as a failure
        // here just like -1.
        if (sent > 0) return 0;
        socket_.CloseConnection(m_nConnection);
        return -1;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("HandleJob1::execute"), "HandleJob1::execute Exception");
        return -1;
    }
}

void SetJobParam(HandleJob1& job, uint64_t connection, int32_t type, const char* payload) {
    if (connection != 0) job.m_nConnection = connection;
    job.m_nType = type;
    if (payload != nullptr) job.m_strData = payload;
}
