// One file's digests read on a thread of its own (ReadFileDigests) while the
// window goes on answering: its progress read at any time, its end heard
// through a posted message that names the reading it ends, so that the end
// of a reading stopped for another is told apart.
#pragma once

#include "checksums/file_digests.h"
#include "framework/cstring.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

class FileDigestReading {
public:
    // `message` is posted to `window` when a reading ends, its number as
    // WPARAM.
    FileDigestReading(HWND window, UINT message) : m_window(window), m_message(message) {}
    // Stops a reading still running and waits for its thread.
    ~FileDigestReading() { StopAndWait(); }
    FileDigestReading(const FileDigestReading&) = delete;
    FileDigestReading& operator=(const FileDigestReading&) = delete;

    // Reads `path`, once any reading before it has stopped; returns the
    // number its end message will carry.
    unsigned Start(const CString& path);
    // Asks the reading to stop: it ends within a piece's read.
    void RequestStop() { m_stop = true; }
    bool Running() const { return m_thread.joinable() && !m_ended; }

    uint64_t BytesDone() const { return m_done; }
    uint64_t BytesTotal() const { return m_total; }

    struct Outcome {
        std::optional<FileDigests> digests; // none when stopped or failed
        CString failure;                    // why it could not be read
    };
    // What the reading numbered `number` came to, once its message came.
    Outcome TakeOutcome();

private:
    void StopAndWait();
    void Run(CString path, unsigned number);

    HWND m_window;
    UINT m_message;
    std::thread m_thread;
    unsigned m_number = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<uint64_t> m_done{0};
    std::atomic<uint64_t> m_total{0};
    std::mutex m_lock;
    Outcome m_outcome; // under m_lock
};
