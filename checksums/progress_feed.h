// The caller's progress (a progress line, a window's bar), told now and then
// while it waits for the workers' results: kept apart from those results.
// What telling it raises (out of memory drawing the line) is neither blamed
// on a file nor lets a result be lost: it is kept, progress is not told
// again, and the caller raises it once it has dealt with the result in hand.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

class ProgressFeed {
public:
    // `stopRequested`, when given, is asked as often as progress is told:
    // true when the caller wants the work stopped (a window's 停止).
    explicit ProgressFeed(std::function<void(uint64_t bytes)> tell = nullptr,
                          std::function<bool()> stopRequested = nullptr)
        : m_tell(std::move(tell)), m_stopRequested(std::move(stopRequested))
    {
    }

    // Tells the bytes done so far, unless an earlier telling raised.
    void Tell(uint64_t bytes) noexcept;
    // Raises what telling progress raised, if it did.
    void RaiseIfFailed() const;
    bool StopRequested() const { return m_stopRequested && m_stopRequested(); }

private:
    std::function<void(uint64_t)> m_tell;
    std::function<bool()> m_stopRequested;
    std::exception_ptr m_failure;
};
