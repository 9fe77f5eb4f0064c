// The digests of "abc" in each algorithm a digest list carries, as lists
// write them, and an ANSI code page that decodes nothing: what the tests
// of the list readers share.
#pragma once

#include <string>
#include <string_view>

inline const std::string kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline const std::string kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
inline const std::string kSha1Abc = "a9993e364706816aba3e25717850c26c9cd0d89d";
inline const std::string kSha384Abc =
    "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7";
inline const std::string kSha512Abc = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836"
                                      "ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";

inline bool NoAnsi(std::string_view, std::u16string&)
{
    return false;
}
