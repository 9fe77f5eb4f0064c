#include "cli/progress_line.h"

#include "framework/message_text.h"
#include "res/resource.h"

#include <algorithm>

namespace {

// The line is drawn again at most this often.
constexpr ULONGLONG kRefreshMs = 250;
constexpr uint64_t kMegabyte = 1024 * 1024;

// East Asian wide characters take two cells of a console.
size_t CellsOf(wchar_t unit)
{
    const unsigned ch = static_cast<unsigned short>(unit);
    const bool wide = (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) || (ch >= 0xAC00 && ch <= 0xD7A3) ||
                      (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
                      (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0xD800 && ch <= 0xDBFF);
    if (ch >= 0xDC00 && ch <= 0xDFFF)
        return 0; // the pair's first unit counted both cells
    return wide ? 2 : 1;
}

size_t CellsOf(const std::wstring& text)
{
    size_t cells = 0;
    for (wchar_t unit : text)
        cells += CellsOf(unit);
    return cells;
}

// The text cut to at most `cells` cells, keeping its start.
std::wstring FitTo(const std::wstring& text, size_t cells)
{
    size_t used = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t width = CellsOf(text[at]);
        const bool pair = text[at] >= 0xD800 && text[at] <= 0xDBFF && at + 1 < text.size();
        if (used + width > cells)
            break;
        used += width;
        at += pair ? 2 : 1;
    }
    return text.substr(0, at);
}

} // namespace

ProgressLine::ProgressLine(ConsoleWriter& err, bool shown) : m_err(err), m_shown(shown) {}

ProgressLine::~ProgressLine()
{
    Finish();
}

void ProgressLine::Begin(uint64_t files, uint64_t bytes)
{
    m_files = files;
    m_bytes = bytes;
    m_started = ::GetTickCount64();
}

void ProgressLine::FileStarted(const wchar_t* name, uint64_t size)
{
    if (m_reading) {
        ++m_filesDone;
        m_bytesDone += m_currentSize;
    }
    m_reading = true;
    m_currentSize = size;
    if (!m_shown)
        return;
    m_current = name;
    Draw(m_drawnCells == 0);
}

void ProgressLine::AllProgress(uint64_t bytes)
{
    m_allDone = bytes;
    if (m_shown)
        Draw(false);
}

void ProgressLine::Hide()
{
    if (m_drawnCells == 0)
        return;
    m_err.Write(L"\r" + std::wstring(m_drawnCells, L' ') + L"\r");
    m_drawnCells = 0;
}

void ProgressLine::Finish()
{
    Hide();
    m_shown = false;
}

void ProgressLine::Draw(bool now)
{
    const ULONGLONG time = ::GetTickCount64();
    if (!now && time - m_drawnAt < kRefreshMs)
        return;
    const ULONGLONG elapsed = time - m_started;
    const uint64_t done = std::max(m_bytesDone, m_allDone);
    const uint64_t speed = elapsed == 0 ? 0 : done * 1000 / elapsed / kMegabyte;
    const CString text = FormatText(IDS_PROGRESS, {NumberText(m_filesDone), NumberText(m_files), NumberText(done / kMegabyte),
                                                   NumberText((m_bytes + kMegabyte - 1) / kMegabyte), NumberText(speed),
                                                   CString(m_current.c_str())});
    // The line must not reach the last column, where the console would wrap it.
    const std::wstring line = FitTo(text.Str(), static_cast<size_t>(std::max(m_err.Columns() - 1, 1)));
    const size_t cells = CellsOf(line);
    std::wstring drawn = L"\r" + line;
    if (cells < m_drawnCells)
        drawn += std::wstring(m_drawnCells - cells, L' ');
    m_err.Write(drawn);
    m_drawnCells = std::max(cells, m_drawnCells);
    m_drawnAt = time;
}
