#pragma once
// How texelforge-actions keeps the memory its work frees.

#include <malloc.h>

namespace texelforge::FreedMemory {

// Memory the work frees stays the program's for what follows: a short run that hands it back and asks for it
// again (a batch of drawn textures after another, a picture after another, a WAD's listing after its read)
// pays a page fault for every page each time. Blocks up to the largest the heap takes come from it too, not
// from maps of their own. Called first thing in main.
inline void keep() {
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

} // namespace texelforge::FreedMemory
