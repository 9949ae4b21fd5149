/*
 * Tells whether a file is open in this process's windows and whether it has unsaved changes, for
 * callers here and for other processes through the instance server. The member `state` passes its
 * stored OpenDocuments to the static `state`, which uses `sameFile` to match each window's file.
 * The handler answers with the same static `state`.
 */
#include "Shortcuts/RegistryDocumentStates.h"

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Platform/InstanceProtocol.h"

#include <sys/stat.h>
#include <system_error>

namespace texelforge {

DocumentStates::State RegistryDocumentStates::state(const std::filesystem::path& file) {
    return state(documents_, file);
}

DocumentStates::State RegistryDocumentStates::state(const OpenDocuments& documents,
                                                    const std::filesystem::path& file) {
    // Windows without a file URL are skipped, the first match decides, and no match gives notOpen.
    for (const auto* model : documents.models()) {
        const auto& url = model->fileURL();
        if (!url || !sameFile(*url, file)) continue;
        return model->hasUnsavedChanges() ? State::unsavedChanges : State::open;
    }
    return State::notOpen;
}

bool RegistryDocumentStates::sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    // When both paths stat, the device and inode decide, so a symlink and its target match.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    // A file that is gone (or can't be looked at) still matches by where it was.
    std::error_code error;
    // A failure in either step returns false, so a path that cannot be resolved matches no window.
    const auto left = std::filesystem::weakly_canonical(std::filesystem::absolute(a, error), error);
    if (error) return false;
    const auto right = std::filesystem::weakly_canonical(std::filesystem::absolute(b, error), error);
    return !error && left == right;
}

InstanceServer::Handler RegistryDocumentStates::handler(const OpenDocuments& documents) {
    // `documents` is captured by reference, so it must outlive the handler.
    return [&documents](const QJsonObject& request) {
        const auto state =
            RegistryDocumentStates::state(documents, InstanceProtocol::documentStatePath(request));
        // The open flag is also true for unsaved changes, so a window with unsaved changes gives
        // true for both keys.
        return QJsonObject{{InstanceProtocol::documentStateOpenKey, state != State::notOpen},
                           {InstanceProtocol::documentStateUnsavedKey, state == State::unsavedChanges}};
    };
}

} // namespace texelforge
