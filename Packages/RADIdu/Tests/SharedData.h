#pragma once
// Real files made by other tools, read from the shared data folder beside the project when it is there.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace radidu::testing {

inline std::filesystem::path sharedData(const std::string& sub = "") {
    return std::filesystem::path(TEXELFORGE_SHARED_DATA) / sub;
}

// The regular files of a shared data folder, sorted; empty when the folder is absent.
inline std::vector<std::filesystem::path> sharedFiles(const std::string& sub) {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sharedData(sub), error))
        if (entry.is_regular_file()) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace radidu::testing

#define SKIP_WITHOUT_SHARED_DATA(sub)                                                                        \
    if (!std::filesystem::is_directory(radidu::testing::sharedData(sub)))                                  \
    GTEST_SKIP() << "no shared test data at " << radidu::testing::sharedData(sub)
