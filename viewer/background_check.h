// A release checked on a thread of its own while the window goes on
// answering: the same check as filecrc verify's (CheckRelease), its rows
// and progress gathered here under a lock and taken by the window's
// thread, which hears of news through a posted message.
#pragma once

#include "release/check_release.h"
#include "release/list_signature.h"
#include "report/report_rows.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class BackgroundCheck {
public:
    // `message` is posted to `window` when rows or the end are there to take.
    BackgroundCheck(HWND window, UINT message) : m_window(window), m_message(message) {}
    // Stops a check still running and waits for its thread.
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Checks the release at `path`: new files of `fileType`, or when none
    // is given, for a release's own manifest, of the kind its names show; a
    // digest list's files not in its folder are not downloaded, not missing.
    // Only when no check runs.
    void Start(const CString& path, std::optional<int> fileType);
    // Asks the check to stop; it ends within a second, keeping what it found.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    bool Running() const { return m_thread.joinable() && !m_ended; }

    struct Progress {
        uint64_t bytesDone = 0;
        uint64_t bytesTotal = 0;
        size_t files = 0;
        CString current; // the file being read; empty before the first
        ULONGLONG startedAt = 0;
        bool begun = false; // the manifest is read
    };
    Progress GetProgress() const;

    // What has come since the last call; on the window's thread.
    struct News {
        std::vector<ReportRow> rows;
        std::optional<ReportHeader> header; // the check has begun
        std::optional<int> newFilesType;    // with the header: the kind of new file looked for
        bool ended = false;                 // the check is over: what follows is set
        CheckOutcome outcome = CheckOutcome::Refused;
        VerifyCounts counts;
        bool newFilesLooked = false;
        std::optional<ManifestProblem> problem; // refused
        std::optional<SignatureVerdict> signature; // the list's, once looked at
    };
    News TakeNews();

private:
    class Report;
    void Run(const CString& path, std::optional<int> fileType);
    void Notify();

    HWND m_window;
    UINT m_message;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<uint64_t> m_bytesDone{0};

    mutable std::mutex m_lock;
    News m_news;
    // The counts the check ended with, kept apart from the news until the
    // end is told with them: a batch of news taken in between must not
    // carry them away from the end.
    VerifyCounts m_endCounts;
    bool m_endNewFilesLooked = false;
    bool m_notified = false;
    Progress m_progress;
};
