#include "ContactSheet/ContactSheetPlacement.h"

#include "Platform/FilePlacement.h"
#include "Platform/StagingCleanup.h"
#include "Platform/TreeRemoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::ContactSheetPlacement {

namespace fs = std::filesystem;

namespace {

// The old tree, now in the staging folder; a failure only leaves it for the staging folder's removal.
void removeOld(const fs::path& old) {
    const fs::path folder = old.has_parent_path() ? old.parent_path() : fs::path(".");
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    TreeRemoval::removeEntry(descriptor, old.filename().string());
    ::close(descriptor);
}

} // namespace

void place(const fs::path& staged, const fs::path& destination) {
    struct stat st {};
    if (::lstat(staged.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (const auto old = FilePlacement::exchange(staged, destination)) removeOld(*old);
        return;
    }
    FilePlacement::replace(staged, destination, std::nullopt);
}

std::vector<fs::path> write(const texelforgekit::ContactSheetWriter& writer, const fs::path& url,
                            const texelforgekit::ContactSheetWriter::Progress& progress) {
    // Named for this process and recorded until the writer has removed it, as the other staging places: a
    // start after a crash removes it.
    StagingCleanup::Beside record;
    const auto stage = [&record](const fs::path& destination) {
        const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
        int code = EEXIST;
        for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
            auto staging = folder / StagingCleanup::temporaryName("contactsheet", StagingCleanup::randomSuffix());
            record = StagingCleanup::Beside(staging, false);
            if (::mkdir(staging.c_str(), 0700) == 0) return staging;
            code = errno;
        }
        record = {};
        throw texelforgekit::ContactSheetWriter::WriteError(destination, {code, std::generic_category()});
    };
    return writer.write(url, progress, &place, stage);
}

} // namespace texelforge::ContactSheetPlacement
