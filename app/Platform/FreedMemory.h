#pragma once
// How texelforge-actions keeps the memory its work frees, and how a window gives back what its saves freed.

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

// Hands back to the system the memory the heaps keep once it is freed. The check of a window's own save reads
// the file again and copies the window's containers on threads of their own, whose heaps would keep megabytes
// of it until the next save (the window program's start lets each keep up to 64 MB). Called once that work
// is done.
inline void giveBack() {
    ::malloc_trim(0);
}

} // namespace texelforge::FreedMemory
