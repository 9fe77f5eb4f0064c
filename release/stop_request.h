// A check stopped on request from deep inside a reading that knows nothing
// of checks (an archive's directory, a member's inflating): the reading
// raises CheckStopped where it notices the request, and CheckRelease tells
// the check as stopped.
#pragma once

#include "archive/byte_source.h"

#include <functional>
#include <utility>

// What is asked, now and then, whether the check is to stop; empty when
// nothing stops it.
using StopRequest = std::function<bool()>;

struct CheckStopped {};

// Raises CheckStopped when a stop is requested.
inline void StopIfRequested(const StopRequest& stopRequested)
{
    if (stopRequested && stopRequested())
        throw CheckStopped();
}

// A source that asks before every read whether the check is to stop.
class StoppableSource : public ByteSource {
public:
    StoppableSource(ByteSource& source, StopRequest stopRequested)
        : m_source(source), m_stopRequested(std::move(stopRequested))
    {
    }

    uint64_t Size() const override { return m_source.Size(); }
    void ReadAt(uint64_t offset, void* buffer, size_t count) override
    {
        StopIfRequested(m_stopRequested);
        m_source.ReadAt(offset, buffer, count);
    }

private:
    ByteSource& m_source;
    StopRequest m_stopRequested;
};
