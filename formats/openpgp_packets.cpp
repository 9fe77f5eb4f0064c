#include "formats/openpgp_packets.h"

namespace openpgp {
namespace {

bool MayBePartial(uint8_t tag)
{
    // Compressed, symmetrically encrypted, literal, integrity-protected and
    // AEAD-encrypted data.
    return tag == 8 || tag == 9 || tag == 11 || tag == 18 || tag == 20;
}

// A new-format length at `data[at]`; `partial` when it is a partial body's.
bool NewLength(const uint8_t* data, size_t size, size_t& at, uint64_t& length, bool& partial)
{
    partial = false;
    if (at >= size)
        return false;
    const uint8_t first = data[at++];
    if (first < 192) {
        length = first;
    } else if (first < 224) {
        if (at >= size)
            return false;
        length = ((first - 192u) << 8) + data[at++] + 192u;
    } else if (first == 255) {
        if (size - at < 4)
            return false;
        length = (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) | (uint64_t(data[at + 2]) << 8) | data[at + 3];
        at += 4;
    } else {
        length = uint64_t(1) << (first & 0x1F);
        partial = true;
    }
    return true;
}

} // namespace

bool ReadPackets(const uint8_t* data, size_t size, std::vector<Packet>& packets)
{
    packets.clear();
    size_t at = 0;
    while (at < size) {
        const uint8_t header = data[at++];
        if ((header & 0x80) == 0)
            return false;
        Packet packet;
        uint64_t length = 0;
        if (header & 0x40) {
            packet.tag = header & 0x3F;
            bool partial = false;
            if (!NewLength(data, size, at, length, partial))
                return false;
            // The first partial piece is at least 512 bytes long; the last
            // piece has a definite length.
            if (partial && (!MayBePartial(packet.tag) || length < 512))
                return false;
            while (partial) {
                if (size - at < length)
                    return false;
                packet.body.insert(packet.body.end(), data + at, data + at + length);
                at += length;
                if (!NewLength(data, size, at, length, partial))
                    return false;
            }
        } else {
            packet.tag = (header >> 2) & 0x0F;
            const int kind = header & 3;
            if (kind == 3)
                return false; // an indeterminate length: only data packets, never read here
            const size_t width = size_t(1) << kind;
            if (size - at < width)
                return false;
            for (size_t i = 0; i < width; ++i)
                length = (length << 8) | data[at++];
        }
        if (packet.tag == 0 || size - at < length)
            return false;
        packet.body.insert(packet.body.end(), data + at, data + at + length);
        at += length;
        packets.push_back(std::move(packet));
    }
    return true;
}

uint32_t BodyReader::Number(size_t width)
{
    if (m_failed || Left() < width) {
        m_failed = true;
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | m_data[m_offset++];
    return value;
}

Bytes BodyReader::Take(size_t count)
{
    if (m_failed || Left() < count) {
        m_failed = true;
        return {};
    }
    Bytes bytes(m_data + m_offset, m_data + m_offset + count);
    m_offset += count;
    return bytes;
}

Bytes BodyReader::Mpi()
{
    const uint32_t bits = Number(2);
    Bytes value = Take((bits + 7) / 8);
    if (!m_failed && bits != 0 && (value.empty() || value[0] == 0))
        m_failed = true; // its bit count overstates it
    return value;
}

} // namespace openpgp
