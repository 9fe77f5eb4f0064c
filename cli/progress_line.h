// A sign of life on long runs: one line on standard error, rewritten in
// place with the files and megabytes done, the speed and the file being
// read, at most a few times a second, and cleared at the end.
#pragma once

#include "cli/console_writer.h"

#include <cstdint>
#include <string>

class ProgressLine {
public:
    // Shows nothing unless `shown`.
    ProgressLine(ConsoleWriter& err, bool shown);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool Shown() const { return m_shown; }
    // The whole run: how many files, how many bytes.
    void Begin(uint64_t files, uint64_t bytes);
    // The next file is being read; the one before it is done.
    void FileStarted(const wchar_t* name, uint64_t size);
    // `bytes` of all files together are done (several are read at once).
    void AllProgress(uint64_t bytes);
    // Takes the line off the screen, so that other output can follow; the
    // next file brings it back.
    void Hide();
    // Clears the line for good.
    void Finish();

private:
    void Draw(bool now);

    ConsoleWriter& m_err;
    bool m_shown;
    uint64_t m_files = 0;
    uint64_t m_bytes = 0;
    uint64_t m_filesDone = 0;
    uint64_t m_bytesDone = 0;
    uint64_t m_currentSize = 0;
    uint64_t m_allDone = 0;
    bool m_reading = false;
    std::wstring m_current;
    ULONGLONG m_started = 0;
    ULONGLONG m_drawnAt = 0;
    size_t m_drawnCells = 0; // 0: nothing on the screen
};
