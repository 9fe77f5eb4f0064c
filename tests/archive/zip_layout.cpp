#include "zip_layout.h"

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
