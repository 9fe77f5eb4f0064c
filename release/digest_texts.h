// What is said about digests: an algorithm's name, and a digest shown
// whole or, on a line of the text report, shortened.
#pragma once

#include "formats/digest_algorithm.h"
#include "framework/cstring.h"
#include "release/digest_manifest.h"

// "MD5", "SHA-1", "SHA-256", "SHA-384", "SHA-512".
CString AlgorithmText(digests::Algorithm algorithm);
// The algorithms of a list's entries in the order they first come, joined
// by "、"; "CRC-32" for a list of no digests (a CRC-32 given on the command line).
CString AlgorithmsText(const DigestManifest& list);
// A CRC-32 as eight upper-case hex digits, as SFV files write it.
CString Crc32Hex(uint32_t crc);
// The digest as lower-case hex, whole.
CString DigestHex(const digests::Digest& digest);
// The digest as a line of the text report shows it: its first 16 hex digits
// and "…" when it is longer (the JSON report has it whole).
CString DigestShown(const digests::Digest& digest);
