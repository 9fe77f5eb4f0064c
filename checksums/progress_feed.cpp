#include "checksums/progress_feed.h"

void ProgressFeed::Tell(uint64_t bytes) noexcept
{
    if (!m_tell || m_failure)
        return;
    try {
        m_tell(bytes);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void ProgressFeed::RaiseIfFailed() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}
