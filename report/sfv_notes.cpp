#include "report/sfv_notes.h"

#include <climits>

void SfvNotes::Start(const SfvManifest& list)
{
    m_list = &list;
    m_entry = m_badLine = m_padded = 0;
}

void SfvNotes::UpTo(int line, const BadLineVisit& badLine, const PaddedVisit& padded)
{
    if (!m_list)
        return;
    for (; m_badLine < m_list->badLines.size() && m_list->badLines[m_badLine].line < line; ++m_badLine)
        badLine(m_list->badLines[m_badLine]);
    for (; m_padded < m_list->padded.size() && m_list->padded[m_padded].line <= line; ++m_padded)
        padded(m_list->padded[m_padded]);
}

int SfvNotes::BeforeEntry(const BadLineVisit& badLine, const PaddedVisit& padded)
{
    if (!m_list || m_entry >= m_list->entryLines.size())
        return 0;
    const int line = m_list->entryLines[m_entry++];
    UpTo(line, badLine, padded);
    return line;
}

void SfvNotes::Rest(const BadLineVisit& badLine, const PaddedVisit& padded)
{
    UpTo(INT_MAX, badLine, padded);
}
