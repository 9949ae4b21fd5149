#pragma once
// Stops the program when a caller breaks a contract that no input can break (sizes the caller computed
// itself, fixed counts). Checked in every build: carrying on would read or write out of bounds.

#include <cstdio>
#include <cstdlib>

namespace radidu {

inline void precondition(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "Precondition failed: %s\n", what);
    std::abort();
}

} // namespace radidu
