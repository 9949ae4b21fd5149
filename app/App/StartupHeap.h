#pragma once
// Memory for the first window, made ready from the program's first moment on a thread of its own. Making and
// painting the first window takes several megabytes from the heap: its widgets, and the picture the window is
// painted into, which the first paint fills whole. Each page's first use is a fault, and on a virtual
// machine a fault costs many microseconds: the window's thread would pay thousands of them on its way to
// its first paint. Here the heap grows by `bytes` at once and takes them back as free memory, and the thread
// has the kernel put those pages in place (they keep their contents: the window's thread may already be
// using them). Where the kernel cannot do that, nothing changes.
//
// So that the window's picture comes from that memory, blocks up to 32 MB come from the heap rather than
// from maps of their own (where glibc's own threshold ends up after the first large block is freed), and
// up to 64 MB of freed memory stays the program's. Made first thing in main. Throws nothing.

#include "App/StartupWork.h"

#include <cstddef>

namespace texelforge {

class StartupHeap : public StartupWork {
public:
    static constexpr std::size_t firstWindowBytes = std::size_t(16) << 20;

    explicit StartupHeap(std::size_t bytes = firstWindowBytes);
};

} // namespace texelforge
