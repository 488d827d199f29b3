// Long work of a command (reading, converting and rewriting files of many megabytes) done on a
// thread of its own, while the caller's thread keeps its window painted.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <utility>

namespace patcher {

// Runs `work` on another thread and calls `whileWaiting` every 20 ms until it is done, then
// gives its result (or throws what it threw). Without `whileWaiting` the work runs right here.
// `work` must touch nothing the caller's thread uses meanwhile.
template <class Work>
auto whileWaitingFor(Work work, const std::function<void()>& whileWaiting) -> decltype(work()) {
    if (!whileWaiting) return work();
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) whileWaiting();
    return done.get();
}

}  // namespace patcher
