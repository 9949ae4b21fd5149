#pragma once
// The desktop's font configuration (fontconfig's files and caches), loaded on a thread of its own from the
// program's first moment, while Qt starts and the first file is read: the first text measured would load it
// on the window's thread otherwise, which waits for nothing else then. fontconfig loads it once for the
// process under its own lock, so Qt finds it loaded, or loads it as it would have. Throws nothing.

#include "App/StartupWork.h"

namespace texelforge {

class FontConfigLoad : public StartupWork {
public:
    FontConfigLoad();
};

} // namespace texelforge
