#pragma once
// A temporary folder of the test program's own, inside the system's: set as TMPDIR before any test runs and
// removed with everything in it when the program ends. What the code under test keeps in the temporary
// folder for longer than a test (its processes' owner locks, Qt's runtime folder where the session names
// none) goes with the run, and tests that run side by side never sweep each other's. A test program started
// by a test keeps the folder it was given, where the test looks for what it left.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace radidu::testing {

class ProgramTemporaryFolder {
public:
    static constexpr const char* given = "TEXELFORGE_TESTS_TMPDIR";

    ProgramTemporaryFolder() {
        if (std::getenv(given)) return;
        std::error_code error;
        auto system = std::filesystem::temp_directory_path(error);
        if (error) system = "/tmp";
        auto pattern = (system / "texelforge-tests-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        owner_ = ::getpid();
        ::setenv("TMPDIR", pattern.c_str(), 1);
        ::setenv(given, pattern.c_str(), 1);
    }
    ~ProgramTemporaryFolder() {
        std::error_code ignored;
        // Not from a forked child that ends while the program still runs.
        if (!path_.empty() && ::getpid() == owner_) std::filesystem::remove_all(path_, ignored);
    }
    ProgramTemporaryFolder(const ProgramTemporaryFolder&) = delete;
    ProgramTemporaryFolder& operator=(const ProgramTemporaryFolder&) = delete;

private:
    std::filesystem::path path_;
    pid_t owner_ = 0;
};

// Made before main(); static objects that read TMPDIR include this header first.
inline const ProgramTemporaryFolder programTemporaryFolder;

} // namespace radidu::testing
