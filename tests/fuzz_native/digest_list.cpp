// A digest list: the first byte picks the list's file name (one that names
// an algorithm, a sidecar's, one that names none), the rest is read as that
// list (formats/digest_list_reader) in whichever encoding it shows. Every
// entry and refused line is told once, in the file's order; every entry's
// name is one the reader lets be opened, and its digest is of the list's
// algorithm where the name names one, whatever its line's tag. The same
// bytes read as a list of any kind (formats/list_reading) are taken for the
// kind whose reader takes the most of their lines (of a cleartext-signed
// list, of the lines it signs). The entries,
// written again in both of export's forms (formats/digest_list_writer) and
// read back under a name that names no algorithm, are the same entries.
// The bytes read as UTF-16 names, one a line, as a manifest would list
// them: every name the manifest takes is written in both forms (but one
// holding half of a surrogate pair, which UTF-8 cannot carry), and reads
// back as itself. Last, the hashing seam (digest/, OpenSSL's side here):
// the input hashed whole and in pieces, as the workers hand a file over,
// gives one digest.
#include "digest/digest_hasher.h"
#include "formats/ansi_decoder.h"
#include "formats/digest_list_reader.h"
#include "formats/digest_list_writer.h"
#include "formats/list_reading.h"
#include "formats/openpgp_cleartext.h"
#include "lines_told.h"
#include "manifest_names.h"
#include "property.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::u16string_view kListNames[] = {u"SHA256SUMS", u"app.zip.sha256", u"release.md5", u"MD5SUMS",
                                              u"list.sha1",  u"x.SHA512",       u"SHA384SUMS", u"checksums.txt"};

std::string CheckEntries(const digests::ReadResult& read, std::u16string_view listName)
{
    if (std::string told = CheckLinesTold(read.entries, read.badLines); !told.empty())
        return told;
    const std::optional<digests::Algorithm> named = digests::AlgorithmOfListName(listName);
    for (const digests::Entry& e : read.entries) {
        const std::string at = "the entry of line " + std::to_string(e.line);
        if (sfv::CheckName(e.name) != sfv::LineFault::NotAnEntry)
            return at + " has a name the reader refuses";
        if (named && e.digest.algorithm != *named)
            return at + " has a digest of another algorithm than the list's name names";
        if (e.bare && !named)
            return at + " is a digest alone in a list that is no sidecar";
    }
    return {};
}

std::string CheckWrittenAgain(const digests::ReadResult& read, bool tagged)
{
    std::vector<digests::ListEntry> entries;
    for (const digests::Entry& e : read.entries)
        entries.push_back({e.name, e.digest});
    const sfv::WriteResult written = digests::WriteDigestList(entries, tagged);
    if (written.refusal != sfv::NameRefusal::None)
        return {};
    const std::string form = tagged ? "written again with tags, " : "written again, ";
    const digests::ReadResult again = digests::ReadDigestList(written.bytes, u"list", sfv::DecodeAnsi);
    if (!again.badLines.empty())
        return form + "line " + std::to_string(again.badLines.front().line) + " is refused";
    if (again.entries.size() != read.entries.size())
        return form + std::to_string(again.entries.size()) + " entries of " + std::to_string(read.entries.size()) +
               " read back";
    for (size_t at = 0; at < read.entries.size(); ++at)
        if (again.entries[at].name != read.entries[at].name || again.entries[at].digest != read.entries[at].digest)
            return form + "the entry of line " + std::to_string(read.entries[at].line) + " reads back otherwise";
    return {};
}

// The input taken as the names of a manifest's entries (manifest_names.h).
std::string CheckManifestNamesWritten(const uint8_t* data, size_t size, bool tagged)
{
    const std::string form = tagged ? "manifest names written with tags, " : "manifest names written, ";
    const std::vector<std::u16string> names = ManifestNamesOf(data, size);
    std::vector<digests::ListEntry> entries;
    for (const std::u16string& name : names) {
        digests::Digest digest;
        digest.bytes[0] = static_cast<uint8_t>(entries.size());
        // Half of a surrogate pair is the one refusal: a UTF-8 list cannot carry it.
        const sfv::NameRefusal refusal = digests::WriteDigestList({{name, digest}}, tagged).refusal;
        if (refusal == sfv::NameRefusal::HalfSurrogate)
            continue;
        if (refusal != sfv::NameRefusal::None)
            return form + "a name the manifest takes is refused";
        entries.push_back({name, digest});
    }
    const sfv::WriteResult written = digests::WriteDigestList(entries, tagged);
    if (written.refusal != sfv::NameRefusal::None)
        return form + "entry " + std::to_string(written.refusedEntry) + " is refused";
    const digests::ReadResult again = digests::ReadDigestList(written.bytes, u"SHA256SUMS", sfv::DecodeAnsi);
    if (!again.badLines.empty())
        return form + "line " + std::to_string(again.badLines.front().line) + " is refused";
    if (again.entries.size() != entries.size())
        return form + std::to_string(again.entries.size()) + " entries of " + std::to_string(entries.size()) +
               " read back";
    for (size_t at = 0; at < entries.size(); ++at)
        if (again.entries[at].name != entries[at].name || again.entries[at].digest != entries[at].digest)
            return form + "entry " + std::to_string(at) + " reads back otherwise";
    return {};
}

// The bytes read as whichever kind of list they are: the kind taken is one
// whose reader takes at least as many lines as each other's, but for a
// manifest, which its beginning makes one, and a list Windows' own tools
// save, which its first lines make a digest list.
std::string CheckKindTaken(std::string_view bytes, std::u16string_view listName, const digests::ReadResult& readAsIs)
{
    const lists::ListReading reading = lists::ReadList(bytes, listName, lists::NameRules{true}, sfv::DecodeAnsi);
    // A cleartext-signed list is taken for what the text it signs is.
    std::string signedLines;
    const bool cleartext = openpgp::SignedTextLines(bytes, signedLines);
    const std::string_view list = cleartext ? std::string_view(signedLines) : bytes;
    const digests::ReadResult signedRead =
        cleartext ? digests::ReadDigestList(list, listName, sfv::DecodeAnsi) : digests::ReadResult();
    const digests::ReadResult& read = cleartext ? signedRead : readAsIs;
    const size_t sfvEntries = sfv::ReadSfv(list, sfv::DecodeAnsi).entries.size();
    switch (reading.kind) {
    case lists::Kind::Manifest:
        return list.substr(0, 18) != std::string_view("\xFF\xFEV\0e\0r\0s\0i\0o\0n\0:\0", 18) &&
                       (!read.entries.empty() || sfvEntries > 0)
                   ? "taken for a manifest by its name where lines of a list are read"
                   : std::string();
    case lists::Kind::Sfv:
        if (read.published)
            return "a list Windows' tools save taken for an SFV file";
        return reading.sfv.entries.size() < read.entries.size() ? "taken for an SFV file where more digest lines are read"
                                                                 : std::string();
    case lists::Kind::Digests:
        if (reading.digests.entries.size() != read.entries.size())
            return "taken for a digest list, read otherwise than as one";
        return !read.published && read.entries.size() < sfvEntries ? "taken for a digest list where more SFV lines are read"
                                                                    : std::string();
    case lists::Kind::None:
        if (read.published)
            return "a list Windows' tools save taken for no list";
        return read.entries.empty() && sfvEntries == 0 ? std::string() : "taken for no list where lines are read";
    }
    return {};
}

std::string CheckHashedInPieces(const uint8_t* data, size_t size, uint8_t choice)
{
    const auto algorithm = static_cast<digests::Algorithm>(choice % 5);
    const size_t piece = 1 + choice % 61;
    DigestHasher whole(algorithm);
    whole.Update(data, size);
    DigestHasher pieces(algorithm);
    for (size_t at = 0; at < size; at += piece)
        pieces.Update(data + at, std::min(piece, size - at));
    if (whole.Finish() != pieces.Finish())
        return "hashed in pieces of " + std::to_string(piece) + " bytes, the digest differs";
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::u16string_view listName = kListNames[data[0] % std::size(kListNames)];
    const std::string_view list(reinterpret_cast<const char*>(data + 1), size - 1);
    const digests::ReadResult read = digests::ReadDigestList(list, listName, sfv::DecodeAnsi);
    RequireHolds(CheckEntries(read, listName));
    RequireHolds(CheckKindTaken(list, listName, read));
    RequireHolds(CheckWrittenAgain(read, false));
    RequireHolds(CheckWrittenAgain(read, true));
    RequireHolds(CheckManifestNamesWritten(data, size, false));
    RequireHolds(CheckManifestNamesWritten(data, size, true));
    RequireHolds(CheckHashedInPieces(data + 1, size - 1, data[0]));
    return 0;
}
