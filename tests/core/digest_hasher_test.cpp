// The hashing seam as the programs build it, through libgcrypt: the known
// digests of "abc" and of nothing, and a large input handed over in uneven
// pieces giving the digest of the whole.
#include "digest/digest_hasher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using digests::Algorithm;

std::string HexOf(Algorithm algorithm, const unsigned char* data, size_t length, size_t piece)
{
    DigestHasher hasher(algorithm);
    for (size_t at = 0; at < length; at += piece)
        hasher.Update(data + at, std::min(piece, length - at));
    return digests::HexText(hasher.Finish());
}

TEST(DigestHasher, GivesTheKnownDigests)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    const struct {
        Algorithm algorithm;
        const char* hex;
    } cases[] = {
        {Algorithm::Md5, "900150983cd24fb0d6963f7d28e17f72"},
        {Algorithm::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Algorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Algorithm::Sha384,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {Algorithm::Sha512, "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c"
                            "23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexOf(c.algorithm, abc, sizeof abc, sizeof abc), c.hex);
    EXPECT_EQ(HexOf(Algorithm::Sha256, abc, 0, 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(DigestHasher, TakesALargeInputInPiecesAsWhole)
{
    std::vector<unsigned char> data(3 * 1048576 + 1);
    for (size_t at = 0; at < data.size(); ++at)
        data[at] = static_cast<unsigned char>(at * 7 + at / 251);
    const char* sha256 = "96374ff1b2aa41d5c52d75358b2d5f5b44f299149d48f0da9b07f4fdb91b47f0";
    EXPECT_EQ(HexOf(Algorithm::Sha256, data.data(), data.size(), data.size()), sha256);
    EXPECT_EQ(HexOf(Algorithm::Sha256, data.data(), data.size(), 1048576), sha256);
    EXPECT_EQ(HexOf(Algorithm::Sha256, data.data(), data.size(), 65537), sha256);
    EXPECT_EQ(HexOf(Algorithm::Sha512, data.data(), data.size(), 999983),
              "b048908a6d549f4e6e349b6773b35ea76fbc6da18e5edb5d5f19027c76156abf543e5a91c516b61dd6166d9f85d7006363efd4f6"
              "581f22684bddcc2b01421e3a");
}

} // namespace
