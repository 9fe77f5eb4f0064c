// What must hold for every input of the manifest reader, however it came about.
#pragma once

#include "campaign.h"
#include "manifest_line_count.h"

#include <string>

// Parses `bytes`, read from `placed` (the same bytes, placed where a read
// past their end faults), and checks that a refused input names a fault on
// one of its lines, and that an accepted one, written again with the
// generator's line builders, gives back exactly its bytes.
InputCheck CheckManifestInput(const std::string& bytes, const void* placed);
