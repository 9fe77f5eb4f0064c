#include "viewer/file_digest_reading.h"

#include "framework/exception_report.h"

#include <new>
#include <utility>

void FileDigestReading::StopAndWait()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

unsigned FileDigestReading::Start(const CString& path)
{
    StopAndWait();
    m_stop = false;
    m_ended = false;
    m_done = 0;
    m_total = 0;
    m_outcome = Outcome();
    const unsigned number = ++m_number;
    m_thread = std::thread(&FileDigestReading::Run, this, path, number);
    return number;
}

FileDigestReading::Outcome FileDigestReading::TakeOutcome()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_outcome, Outcome());
}

void FileDigestReading::Run(CString path, unsigned number)
{
    Outcome outcome;
    try {
        FileDigests digests;
        const bool read = ReadFileDigests(
            path, digests,
            [this](uint64_t done, uint64_t total) {
                m_done = done;
                m_total = total;
            },
            [this] { return m_stop.load(); });
        if (read)
            outcome.digests = digests;
    } catch (CException* error) {
        outcome.failure = ExceptionReportText(error);
        error->Delete();
    } catch (const std::bad_alloc&) {
        outcome.failure = ExceptionReportText(CMemoryException::Instance());
    }
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_outcome = std::move(outcome);
    }
    m_ended = true;
    ::PostMessageW(m_window, m_message, number, 0);
}
