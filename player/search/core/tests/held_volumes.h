#pragma once
// The machine's volumes for tests of a search on its own thread: while the test holds them, a listing waits
// until the test lets it go, then lists the volumes added or throws.
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "player/search/core/tests/search_test_support.h"

namespace zv::search::test {

class HeldVolumes : public FakeVolumes {
public:
    std::vector<zv::volume::Volume> MountedVolumes() override {
        std::unique_lock hold(lock_);
        ++listings_;
        changed_.notify_all();
        changed_.wait(hold, [this] { return !held_; });
        if (throws_) throw std::runtime_error("the volume listing failed");
        return volumes;
    }
    // Listings from now on wait for Release.
    void Hold() {
        std::lock_guard hold(lock_);
        held_ = true;
    }
    // The waiting listings and the later ones go on; with throws, they end by a throw.
    void Release(bool throws) {
        std::lock_guard hold(lock_);
        throws_ = throws;
        held_ = false;
        changed_.notify_all();
    }
    void WaitForListing(int count) {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [&] { return listings_ >= count; });
    }
    int Listings() {
        std::lock_guard hold(lock_);
        return listings_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int listings_ = 0;
    bool held_ = false;
    bool throws_ = false;
};

}  // namespace zv::search::test
