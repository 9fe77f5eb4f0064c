#include "zip_layout.h"

#include <zlib.h>

#include <stdexcept>

uint16_t Get16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                 static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

uint32_t Get32(const std::string& bytes, size_t at)
{
    return Get16(bytes, at) | static_cast<uint32_t>(Get16(bytes, at + 2)) << 16;
}

void Put16(std::string& bytes, size_t at, uint16_t value)
{
    bytes.at(at) = static_cast<char>(value & 0xFF);
    bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

void Put64(std::string& bytes, size_t at, uint64_t value)
{
    Put32(bytes, at, static_cast<uint32_t>(value & 0xFFFFFFFF));
    Put32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

ZipLayout LayoutOf(const std::string& archive)
{
    ZipLayout layout;
    // The end record is the last one whose comment reaches the end.
    for (size_t at = archive.size() >= 22 ? archive.size() - 22 + 1 : 0; at-- > 0;)
        if (Get32(archive, at) == 0x06054b50 && at + 22 + Get16(archive, at + 20) == archive.size()) {
            layout.end = at;
            break;
        }
    if (Get32(archive, layout.end) != 0x06054b50)
        throw std::runtime_error("no end record");
    size_t count = Get16(archive, layout.end + 10);
    layout.directory = Get32(archive, layout.end + 16);
    if (layout.end >= 20 && Get32(archive, layout.end - 20) == 0x07064b50) {
        layout.locator = layout.end - 20;
        layout.zip64End = Get32(archive, layout.locator + 8);
        count = Get32(archive, layout.zip64End + 32);
        layout.directory = Get32(archive, layout.zip64End + 48);
    }
    size_t at = layout.directory;
    for (size_t index = 0; index < count; ++index) {
        layout.entries.push_back(at);
        const uint32_t header = Get32(archive, at + 42);
        layout.headers.push_back(header == 0xFFFFFFFF ? std::string::npos : header);
        at += 46 + Get16(archive, at + 28) + Get16(archive, at + 30) + Get16(archive, at + 32);
    }
    return layout;
}

size_t EntryNamed(const std::string& archive, const ZipLayout& layout, const std::string& name)
{
    for (size_t index = 0; index < layout.entries.size(); ++index) {
        const size_t entry = layout.entries[index];
        if (archive.compare(entry + 46, Get16(archive, entry + 28), name) == 0)
            return index;
    }
    throw std::runtime_error("no entry named " + name);
}

namespace {

std::string Le(uint64_t value, size_t width)
{
    std::string bytes(width, '\0');
    for (size_t at = 0; at < width; ++at)
        bytes[at] = static_cast<char>((value >> (8 * at)) & 0xFF);
    return bytes;
}

uint32_t CrcOf(const std::string& bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

} // namespace

std::string Deflated(const std::string& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string ExtraBlockOf(uint16_t id, const std::string& data)
{
    return Le(id, 2) + Le(data.size(), 2) + data;
}

std::string UnicodePathBlock(const std::string& utf8Name, const std::string& stored)
{
    return ExtraBlockOf(0x7075, std::string(1, '\x01') + Le(CrcOf(stored), 4) + utf8Name);
}

std::string BuildZip(const RawArchive& archive)
{
    const std::string time = Le(0x3905, 2) + Le(0x58A6, 2);
    std::string out = archive.front;
    std::string central;
    for (const RawMember& m : archive.members) {
        const std::string packed = (m.deflate ? Deflated(m.data) : m.data) + m.packedTail;
        const uint32_t crc = CrcOf(m.data);
        const std::string localExtra = m.localExtra ? std::string(m.localExtra, m.localExtraLength) : m.extra;
        const uint16_t flags = static_cast<uint16_t>(m.flags | (m.descriptor ? 0x0008 : 0));
        const uint16_t method = m.deflate ? 8 : 0;
        const std::string sizes = Le(crc, 4) + Le(packed.size(), 4) + Le(m.data.size(), 4);
        const size_t offset = out.size();
        out += Le(0x04034b50, 4) + Le(20, 2) + Le(flags, 2) + Le(method, 2) + time +
               (m.descriptor ? std::string(12, '\0') : sizes) + Le(m.name.size(), 2) + Le(localExtra.size(), 2) + m.name +
               localExtra + packed;
        if (m.descriptor)
            out += (m.descriptorSignature ? Le(0x08074b50, 4) : std::string()) + sizes;
        out += m.after;
        central += Le(0x02014b50, 4) + Le(m.madeBy, 2) + Le(20, 2) + Le(flags, 2) + Le(method, 2) + time + sizes +
                   Le(m.name.size(), 2) + Le(m.extra.size(), 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) +
                   Le(offset, 4) + m.name + m.extra;
    }
    const size_t directory = out.size();
    out += central + archive.afterDirectory;
    const size_t count = archive.members.size();
    if (archive.zip64) {
        const size_t zip64End = out.size();
        out += Le(0x06064b50, 4) + Le(44, 8) + Le(45, 2) + Le(45, 2) + Le(0, 4) + Le(0, 4) + Le(count, 8) +
               Le(count, 8) + Le(central.size(), 8) + Le(directory, 8);
        out += Le(0x07064b50, 4) + Le(0, 4) + Le(zip64End, 8) + Le(1, 4);
    }
    out += Le(0x06054b50, 4) + Le(0, 2) + Le(0, 2) + Le(count, 2) + Le(count, 2) + Le(central.size(), 4) +
           Le(directory, 4) + Le(archive.comment.size(), 2) + archive.comment;
    return out;
}
