// OpenPGP's packet framing (RFC 4880 section 4, RFC 9580 section 4): the
// old and the new header formats, each packet's tag and body. Partial body
// lengths are taken only for the packets allowed them (literal, compressed
// and encrypted data), which a signature or key never holds. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace openpgp {

using Bytes = std::vector<uint8_t>;

enum class PacketTag : uint8_t {
    Signature = 2,
    SecretKey = 5,
    PublicKey = 6,
    SecretSubkey = 7,
    CompressedData = 8,
    Marker = 10,
    LiteralData = 11,
    Trust = 12,
    UserId = 13,
    PublicSubkey = 14,
    UserAttribute = 17,
    Padding = 21,
};

struct Packet {
    uint8_t tag = 0;
    Bytes body;
};

// Splits `data` into its packets; false when a header or length is broken,
// a packet runs past the end, or a partial length is used where it may not.
bool ReadPackets(const uint8_t* data, size_t size, std::vector<Packet>& packets);
inline bool ReadPackets(const Bytes& data, std::vector<Packet>& packets)
{
    return ReadPackets(data.data(), data.size(), packets);
}

// Reads big-endian numbers and OpenPGP's fields from a packet's body,
// never past its end: a read past it sets `failed` and gives zeros.
class BodyReader {
public:
    BodyReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit BodyReader(const Bytes& bytes) : BodyReader(bytes.data(), bytes.size()) {}
    uint32_t Number(size_t width);
    Bytes Take(size_t count);
    // A multiprecision integer: a two-byte bit count, then its bytes.
    Bytes Mpi();
    size_t Offset() const { return m_offset; }
    size_t Left() const { return m_size - m_offset; }
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return !m_failed && m_offset == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_failed = false;
};

} // namespace openpgp
