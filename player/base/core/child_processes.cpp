/*
 * Finds, spawns, reaps and ends child processes, and keeps them in one map under a lock. Start
 * adds an entry once the spawn has succeeded, Reap records how the child ended, and Wait hands
 * that result out and erases the entry. The end calls go through EndAll, which signals whole
 * groups but leaves the entries for a later Wait. Waiting is done by polling with the lock
 * released between looks, so one long wait doesn't hold up other threads.
 */
#include "player/base/core/child_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

extern char** environ;

namespace zv {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Directories often carry the execute bit too, hence the test for a regular file. The error_code
// form makes a missing path give false where the other form could throw.
bool IsExecutableFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> ChildProcesses::FindProgram(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (IsExecutableFile(program)) return program;
        return std::nullopt;
    }
    const std::string local = WStringToString(GetProgramFolder()) + "/" + program;
    if (IsExecutableFile(local)) return local;
    const char* pathVariable = std::getenv("PATH");
    std::string_view path = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (!path.empty()) {
        const size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        // Without a colon the last folder is the whole rest, and the view becomes empty. "/a::/b"
        // gives "/a", an empty entry and "/b".
        path.remove_prefix(colon == std::string_view::npos ? path.size() : colon + 1);
        // An empty PATH entry traditionally means the current directory; it is not searched here.
        if (folder.empty()) continue;
        const std::string candidate = std::string(folder) + "/" + program;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

namespace {

// The spawn settings of one child, released on every path out.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

ChildProcesses& ChildProcesses::Instance() {
    static ChildProcesses registry;
    return registry;
}

std::optional<ChildProcesses::Id> ChildProcesses::Start(ChildTag tag, const std::string& program,
                                                        const std::vector<std::string>& args, int* output) {
    const std::optional<std::string> path = FindProgram(program);
    if (!path) return std::nullopt;
    // The last path component serves as argv[0] and as the name that EndAllOfName and CountOfName
    // compare: "/opt/x/ffmpeg" is kept as "ffmpeg".
    const std::string name = std::filesystem::path(program).filename().string();

    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps the pipe out of other programs this process starts. A writing end held
    // by one of them would keep the reader from seeing the end of the output.
    if (output != nullptr && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], STDERR_FILENO);
    }
    // File actions run in the order they were added, so the pipe must be copied onto 1 and 2
    // before everything from 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    sigset_t signals;
    sigemptyset(&signals);
    // An exec keeps the blocked mask and the ignored signals of the parent. The child gets an
    // empty mask, and the same set, with SIGPIPE added afterwards, then names what returns to its
    // default action.
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    // Group 0 means a new group whose id is the child's own pid; the kill calls on the negated pid
    // depend on it.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    // The pointers refer to name and args, which must stay unchanged until posix_spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(name.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, path->c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    // The parent gives up its writing end whether or not the spawn worked. If it kept it, reading
    // would never reach the end of the output.
    if (output != nullptr) {
        ::close(pipeEnds[1]);
        if (error != 0) ::close(pipeEnds[0]);
    }
    if (error != 0) return std::nullopt;
    if (output != nullptr) *output = pipeEnds[0];

    std::lock_guard<std::mutex> lock(lock_);
    // Ids count up and are not reused, unlike pids, so an old id can't reach a newer child.
    const Id id = nextId_++;
    children_.emplace(id, Child{pid, name, tag, std::nullopt});
    return id;
}

void ChildProcesses::Reap(Child& child, bool block) {
    if (child.exit) return;
    // Looked at without reaping first: while the ended leader is not reaped its group id stays taken, so
    // what is left of the group can be ended without reaching a process that reused the number.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) !=
        0) {
        // After an interrupted call exit stays unset, and the next look tries again.
        if (errno != EINTR) child.exit = Exit{false, -1};  // reaped elsewhere: how it ended is unknown
        return;
    }
    // With WNOHANG a child that still runs also gives 0, and si_pid keeps the zero it was
    // initialised with.
    if (info.si_pid != child.pid) return;
    ::kill(-child.pid, SIGKILL);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.exit = WIFSIGNALED(status) ? Exit{true, WTERMSIG(status)} : Exit{false, WEXITSTATUS(status)};
}

// A timeout of 0 looks exactly once. The first waiter to see the exit erases the entry, so a
// second one on the same id gets nothing, as for an unknown id, even when it waits without limit.
std::optional<ChildProcesses::Exit> ChildProcesses::Wait(Id id, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            const auto child = children_.find(id);
            if (child == children_.end()) return std::nullopt;
            Reap(child->second, false);
            if (child->second.exit) {
                const Exit exit = *child->second.exit;
                children_.erase(child);
                return exit;
            }
        }
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Works in two phases: SIGTERM to each running match, then repeated looks until all have ended or
// the grace is over. Ids are kept and not references, because a Wait on another thread may erase
// entries while the lock is free.
template <class Match>
int ChildProcesses::EndAll(Match match, int graceMs) {
    std::vector<Id> ending;
    {
        std::lock_guard<std::mutex> lock(lock_);
        for (auto& [id, child] : children_) {
            if (!match(id, child)) continue;
            Reap(child, false);
            if (child.exit) continue;
            ::kill(-child.pid, SIGTERM);
            ending.push_back(id);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    for (bool done = ending.empty(); !done;) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            bool running = false;
            // Taken once per pass, so a late pass treats all that remain alike: it kills each
            // group, reaps with blocking, and is the last pass. With a grace of 50 ms and 5 ms
            // pauses, about ten looks come before it.
            const bool late = std::chrono::steady_clock::now() >= deadline;
            for (const Id id : ending) {
                const auto child = children_.find(id);
                if (child == children_.end()) continue;
                Reap(child->second, false);
                if (child->second.exit) continue;
                if (late) {
                    ::kill(-child->second.pid, SIGKILL);
                    Reap(child->second, true);
                }
                running = true;
            }
            done = !running || late;
        }
        if (!done) std::this_thread::sleep_for(kPollInterval);
    }
    return static_cast<int>(ending.size());
}

bool ChildProcesses::End(Id id, int graceMs) {
    // Ids are unique, so the count is 0 or 1.
    return EndAll([id](Id candidate, const Child&) { return candidate == id; }, graceMs) == 1;
}

int ChildProcesses::EndAllOfName(const std::string& program, int graceMs) {
    return EndAll([&program](Id, const Child& child) { return child.name == program; }, graceMs);
}

int ChildProcesses::EndAllOfTag(ChildTag tag, int graceMs) {
    return EndAll([tag](Id, const Child& child) { return child.tag == tag; }, graceMs);
}

int ChildProcesses::CountOfName(const std::string& program) {
    std::lock_guard<std::mutex> lock(lock_);
    int count = 0;
    for (const auto& [id, child] : children_) count += child.name == program ? 1 : 0;
    return count;
}

int ChildProcesses::CountOfTag(ChildTag tag) {
    std::lock_guard<std::mutex> lock(lock_);
    int count = 0;
    for (const auto& [id, child] : children_) count += child.tag == tag ? 1 : 0;
    return count;
}

}  // namespace zv
