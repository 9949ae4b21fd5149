#pragma once
// The answer of this process's windows (OpenDocuments): the first window whose file is the given file,
// where the same file is the same device and inode, or, when either cannot be looked at, the same
// canonical path; so a link to the file or a path through ".." finds its window. Main thread. Throws
// nothing, except the handler, which refuses a bad request with InstanceProtocol::Error.

#include "Platform/InstanceServer.h"
#include "Shortcuts/DocumentStates.h"

#include <filesystem>

namespace texelforge {

class OpenDocuments;

class RegistryDocumentStates : public DocumentStates {
public:
    explicit RegistryDocumentStates(const OpenDocuments& documents) : documents_(documents) {}

    State state(const std::filesystem::path& file) override;

    static State state(const OpenDocuments& documents, const std::filesystem::path& file);
    // Answers another process's "documentState" request from `documents`. The path must be absolute.
    static InstanceServer::Handler handler(const OpenDocuments& documents);
    static bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

private:
    const OpenDocuments& documents_;
};

} // namespace texelforge
