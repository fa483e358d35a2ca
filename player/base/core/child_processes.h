#pragma once
// The external programs that this process started ("ffmpeg", "ffprobe"). Only these children are ever ended;
// nothing is ended by name among the other processes of the system. Any thread.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv {

class ChildProcesses {
public:
    using Id = int64_t;

    // How a child ended: its exit code, or the number of the signal that ended it.
    struct Exit {
        bool signalled;
        int code;
    };

    static ChildProcesses& Instance();

    // Starts program with the arguments (argv[1...]) directly, without a shell. A bare name is looked up in
    // the program folder first, then along PATH; a name with "/" is taken as it is. The child reads no
    // input; when output is given, its standard output and error go into a pipe whose reading end *output
    // receives (the caller closes it), else they are the parent's. Returns the child's id, or nothing when
    // the program can't be found or started.
    std::optional<Id> Start(const std::string& program, const std::vector<std::string>& args,
                            int* output = nullptr);
    // Waits up to timeoutMs (negative: without limit) for the child to end. When it has ended, returns how,
    // and the registry forgets it; otherwise nothing.
    std::optional<Exit> Wait(Id id, int timeoutMs = -1);
    // Ends every running child started under this program name: asks it to end (SIGTERM), and after graceMs
    // ends it (SIGKILL). A waiter still learns how each ended. Returns how many children were ended.
    int EndAllOfName(const std::string& program, int graceMs = 3000);
    // The children of that program name that have not been waited for.
    int CountOfName(const std::string& program);

private:
    struct Child {
        pid_t pid;
        std::string name;
        std::optional<Exit> exit;  // set once the child has been reaped
    };

    ChildProcesses() = default;
    // Reaps the child when it has ended; under lock_.
    static void Reap(Child& child, bool block);

    std::mutex lock_;
    std::map<Id, Child> children_;
    Id nextId_ = 1;
};

}  // namespace zv
