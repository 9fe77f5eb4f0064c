// An SFV file: its bytes read (formats/sfv_reader) in whichever encoding
// they show (UTF-8 with or without its mark, UTF-16 either way, else the
// ANSI code page). Every entry and every refused line is told once, in the
// file's order, and every entry's name is one the reader lets be opened;
// the entries, written again as export writes them (formats/sfv_writer) and
// read back, are the same entries, with no refused line.
#include "formats/ansi_decoder.h"
#include "formats/sfv_reader.h"
#include "formats/sfv_writer.h"
#include "lines_told.h"
#include "property.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string CheckLines(const sfv::ReadResult& read)
{
    if (std::string told = CheckLinesTold(read.entries, read.badLines); !told.empty())
        return told;
    for (const sfv::Entry& e : read.entries)
        if (sfv::CheckName(e.name) != sfv::LineFault::NotAnEntry)
            return "the entry of line " + std::to_string(e.line) + " has a name the reader refuses";
    return {};
}

std::string CheckWrittenAgain(const sfv::ReadResult& read)
{
    std::vector<sfv::ExportEntry> entries;
    for (const sfv::Entry& e : read.entries)
        entries.push_back({e.name, e.crc});
    const sfv::WriteResult written = sfv::WriteSfv(u"", entries);
    if (written.refusal != sfv::NameRefusal::None)
        return {};
    const sfv::ReadResult again = sfv::ReadSfv(written.bytes, sfv::DecodeAnsi);
    if (!again.badLines.empty())
        return "written again, line " + std::to_string(again.badLines.front().line) + " is refused";
    if (again.entries.size() != read.entries.size())
        return "written again, " + std::to_string(again.entries.size()) + " entries of " +
               std::to_string(read.entries.size()) + " read back";
    for (size_t at = 0; at < read.entries.size(); ++at)
        if (again.entries[at].name != read.entries[at].name || again.entries[at].crc != read.entries[at].crc)
            return "written again, the entry of line " + std::to_string(read.entries[at].line) + " reads back otherwise";
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const sfv::ReadResult read = sfv::ReadSfv(std::string_view(reinterpret_cast<const char*>(data), size), sfv::DecodeAnsi);
    RequireHolds(CheckLines(read));
    RequireHolds(CheckWrittenAgain(read));
    return 0;
}
