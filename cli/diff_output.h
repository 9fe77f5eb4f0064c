// How filecrc diff tells what changed between two manifests: as text lines
// or as one JSON document.
#pragma once

#include "cli/console_writer.h"
#include "release/release_manifest.h"
#include "manifest/manifest_diff.h"

#include <vector>

// Two digest lists are compared through their entries with each digest
// made a number, the same for equal digests: `digests` holds the digest of
// each number. Null when the sides hold CRC-32s.
using DigestNumbers = std::vector<digests::Digest>;

// The versions, one line per name (with `quiet`, none for an unchanged
// one) and the counts.
void WriteDiffText(ConsoleWriter& out, const ReleaseManifest& before, const ReleaseManifest& after,
                   const ManifestDiff& diff, bool quiet, const DigestNumbers* digests = nullptr);
// The same as one JSON document, every name in it.
void WriteDiffJson(ConsoleWriter& out, const ReleaseManifest& before, const ReleaseManifest& after,
                   const ManifestDiff& diff, const DigestNumbers* digests = nullptr);
