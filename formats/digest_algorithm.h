// The digests that checksum lists carry beside CRC-32 (MD5, SHA-1, SHA-2):
// their sizes, the tags and file names that name them, and their hex text.
// Plain C++.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace digests {

enum class Algorithm { Md5, Sha1, Sha256, Sha384, Sha512 };

// The largest digest's bytes (SHA-512's).
constexpr size_t kLargestDigest = 64;

struct Digest {
    Algorithm algorithm = Algorithm::Sha256;
    std::array<uint8_t, kLargestDigest> bytes{}; // the first Size() of them

    size_t Size() const;
    bool operator==(const Digest& other) const;
    bool operator!=(const Digest& other) const { return !(*this == other); }
};

// The digest's length in bytes.
size_t DigestSize(Algorithm algorithm);
// The tag of the BSD form, "SHA256 (name) = digest": MD5, SHA1, SHA256, SHA384, SHA512.
std::string_view Tag(Algorithm algorithm);
// The name scripts read: md5, sha1, sha256, sha384, sha512.
std::string_view LowerName(Algorithm algorithm);

// The algorithm whose digest is `hexDigits` hex digits long.
std::optional<Algorithm> AlgorithmOfHexLength(size_t hexDigits);
// The algorithm a BSD tag names, in any case, with or without a hyphen
// ("SHA256", "sha-256", "SHA2-256" as OpenSSL writes it).
std::optional<Algorithm> AlgorithmOfTag(std::u16string_view tag);
// The algorithm a list's file name names: its extension (".md5", ".sha1",
// ".sha256", ".sha384", ".sha512") or the name itself (MD5SUMS, SHA1SUMS,
// SHA256SUMS, SHA384SUMS, SHA512SUMS), in any case. `stemLength` receives
// the length of the name before such an extension (0 for the SUMS names).
std::optional<Algorithm> AlgorithmOfListName(std::u16string_view fileName, size_t* stemLength = nullptr);

// The value of one hex digit (either case); -1 when it is none.
int HexDigitValue(char16_t unit);
// Reads `hex` (either case) as a digest of `algorithm`; false when it is not
// exactly that many hex digits.
bool ParseHexDigest(std::u16string_view hex, Algorithm algorithm, Digest& digest);
// The digest as lower-case hex.
std::string HexText(const Digest& digest);

} // namespace digests
