/*
 * Listens from the constructor on, so Base() can be used at once. One thread accepts connections
 * and gives each its own worker, so a held answer does not block the others. A worker reads the
 * request head, notes the path, picks the answer, waits if it is held, then sends it and closes
 * the connection. The lock guards the noted paths and the release flag, which the test's thread
 * shares with the workers; the answers are only read once the threads run.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 (a free port) for the map tests: it answers every GET with the body it
// was given for the path's ending, holding a held answer back until the test releases it, and notes the
// paths asked for.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TileServer {
public:
    struct Answer {
        std::string contentType;
        std::string body;
        bool held = false;  // sent only after Release()
    };

    // answers: by the ending of the path ("png", "slow.js", ...); the longest matching ending wins.
    explicit TileServer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one, which
        // getsockname reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: held workers are released so they can end, the stop flag is set before
    // the shutdown wakes accept, and the serving thread is joined before its worker list is
    // walked.
    ~TileServer() {
        Release();
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }

    // Lets the held answers go.
    void Release() {
        // The flag is set under the lock so that no worker misses the wake-up. It stays set, so
        // later held answers go out at once.
        std::lock_guard guard(lock_);
        released_ = true;
        releasedChanged_.notify_all();
    }
    // Paths are noted before a held answer waits, so a test can see a request that is still
    // unanswered.
    bool Asked(const std::string& path) const {
        std::lock_guard guard(lock_);
        return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
    }
    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> Paths() const {
        std::lock_guard guard(lock_);
        return paths_;
    }

private:
    void Serve() {
        while (!stopping_) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            workers_.emplace_back([this, client] { Answer1(client); });
        }
    }

    void Answer1(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // For "GET /a/b.png HTTP/1.1" start is 4 and the next space is at 12, which gives the 8
        // characters "/a/b.png".
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::lock_guard guard(lock_);
            paths_.push_back(path);
        }
        const Answer* answer = nullptr;
        size_t best = 0;
        for (const auto& [ending, a] : answers_) {
            // For "/slow.js" the ending "slow.js" (7) beats "js" (2); an empty ending matches
            // every path as a fallback.
            if (path.ends_with(ending) && ending.size() >= best) {
                answer = &a;
                best = ending.size();
            }
        }
        std::string reply;
        if (answer) {
            if (answer->held) {
                std::unique_lock guard(lock_);
                releasedChanged_.wait(guard, [this] { return released_; });
            }
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + answer->contentType +
                    "\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: " +
                    std::to_string(answer->body.size()) + "\r\nConnection: close\r\n\r\n" + answer->body;
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        // One send may take only part of the reply, so the loop goes on from what was sent.
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(client);
    }

    std::map<std::string, Answer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;  // touched by the serving thread only until the join
    mutable std::mutex lock_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
    std::vector<std::string> paths_;
};
