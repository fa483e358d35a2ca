#include "testing/pipe_without_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <future>

namespace zv::test {

bool ReturnsWithoutWriter(const std::filesystem::path& pipe, const std::function<void()>& call,
                          std::chrono::milliseconds bound) {
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(bound) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Stuck: an open for reading waits for a writer, one for writing for a reader. The writer goes at once so
    // that a read then ends; the reader stays until the call is back, so that a write has somewhere to go.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    done.get();
    if (reader >= 0) ::close(reader);
    return false;
}

}  // namespace zv::test
