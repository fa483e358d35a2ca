#pragma once
// The external programs that this process started ("ffmpeg", "ffprobe"). Only these children are ever ended;
// nothing is ended by name among the other processes of the system. Each child leads a process group of its
// own, and an end reaches that whole group (a helper the child started goes with it). Any thread.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// Who started a child: the ends of one feature spare the children of the others.
enum class ChildTag { kCut, kBackup, kProbe };

class ChildProcesses {
public:
    using Id = int64_t;
    static constexpr int kEndGraceMs = 3000;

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
    std::optional<Id> Start(ChildTag tag, const std::string& program, const std::vector<std::string>& args,
                            int* output = nullptr);
    // The file that Start would run for program: a name with "/" as it is, a bare name in the program folder,
    // then along PATH; nothing when it is not an executable file.
    static std::optional<std::string> FindProgram(const std::string& program);
    // Waits up to timeoutMs (negative: without limit) for the child to end. When it has ended, returns how,
    // and the registry forgets it; otherwise nothing.
    std::optional<Exit> Wait(Id id, int timeoutMs = -1);
    // Ends the child's group: asks it to end (SIGTERM), and after graceMs ends it (SIGKILL). A waiter still
    // learns how it ended. False when the child had ended already or is unknown.
    bool End(Id id, int graceMs = kEndGraceMs);
    // Ends every running child started under this program name, or with this tag, as End does. Returns how
    // many children were ended.
    int EndAllOfName(const std::string& program, int graceMs = kEndGraceMs);
    int EndAllOfTag(ChildTag tag, int graceMs = kEndGraceMs);
    // The children of that program name, or with that tag, that have not been waited for.
    int CountOfName(const std::string& program);
    int CountOfTag(ChildTag tag);

private:
    struct Child {
        pid_t pid;  // also the id of its process group
        std::string name;
        ChildTag tag;
        std::optional<Exit> exit;  // set once the child has been reaped
    };

    ChildProcesses() = default;
    // Reaps the child when it has ended, and ends what is left of its group; under lock_.
    static void Reap(Child& child, bool block);
    // Ends the children that match, as End does.
    template <class Match>
    int EndAll(Match match, int graceMs);

    std::mutex lock_;
    std::map<Id, Child> children_;
    Id nextId_ = 1;
};

}  // namespace zv
