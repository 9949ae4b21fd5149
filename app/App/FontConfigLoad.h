#pragma once
// The desktop's font configuration (fontconfig's files and caches), loaded on a thread of its own from the
// program's first moment, while Qt starts and the first file is read: the first text measured would load it
// on the window's thread otherwise, which waits for nothing else then. fontconfig loads it once for the
// process under its own lock, so Qt finds it loaded, or loads it as it would have. `wait()` before the
// application goes; the destructor waits too. Throws nothing.

#include <thread>

namespace texelforge {

class FontConfigLoad {
public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad&) = delete;
    FontConfigLoad& operator=(const FontConfigLoad&) = delete;

    void wait();

private:
    std::thread thread_;
};

} // namespace texelforge
