/*
 * Default implementations that a concrete format may keep. The buffer overloads copy the bytes
 * into a vector and forward to the vector versions. The directory overloads fully read the
 * container and list each lump with its encoded size. The overloads without options get the
 * tolerated types from the standard game registry. Writing to a path encodes the container in
 * memory first and then writes it with POSIX calls. Each path ends in the pure virtual read or
 * write of the format, so overriding one of those changes what these defaults return.
 */
#include "RADIdu/Formats/TextureContainerFormat.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace radidu {

// Decodes every lump through the format's full read and then asks encodedSize for each byte count;
// a format that can list without decoding overrides this.
TextureDirectory TextureContainerFormat::readDirectory(Bytes data, const std::string& gameProfileID,
                                                       const ReadOptions& options) const {
    const TextureContainer container = read(std::move(data), gameProfileID, options);
    TextureDirectory directory{{}, id(), gameProfileID};
    directory.entries.reserve(container.lumps.size());
    for (const auto& lump : container.lumps) directory.entries.emplace_back(lump, encodedSize(lump));
    return directory;
}

TextureDirectory TextureContainerFormat::readDirectory(const std::shared_ptr<FileSource>& source,
                                                       const std::string& gameProfileID,
                                                       const ReadOptions& options) const {
    // Reads the whole file from offset 0 into memory, so a source that reads on demand saves
    // nothing unless the format overrides this overload.
    return readDirectory(source->read(0, source->count(), source->fileName()), gameProfileID, options);
}

TextureDirectory TextureContainerFormat::readDirectory(ByteBuffer data, const std::string& gameProfileID,
                                                       const ReadOptions& options) const {
    return readDirectory(Bytes(data.begin(), data.end()), gameProfileID, options);
}

TextureContainer TextureContainerFormat::read(ByteBuffer data, const std::string& gameProfileID,
                                              const ReadOptions& options) const {
    return read(Bytes(data.begin(), data.end()), gameProfileID, options);
}

// The resolved profile only supplies the read options; the caller's id is passed on unchanged,
// even when the registry fell back to another game.
TextureContainer TextureContainerFormat::read(Bytes data, const std::string& gameProfileID) const {
    const auto profile = GameProfileRegistry::standard().resolve(gameProfileID);
    return read(std::move(data), gameProfileID, profile->readOptions(*this));
}

TextureDirectory TextureContainerFormat::readDirectory(Bytes data, const std::string& gameProfileID) const {
    const auto profile = GameProfileRegistry::standard().resolve(gameProfileID);
    return readDirectory(std::move(data), gameProfileID, profile->readOptions(*this));
}

void TextureContainerFormat::write(const TextureContainer& container, const std::filesystem::path& path) const {
    const Bytes bytes = write(container);
    // O_TRUNC empties an existing file before any byte is written, so a failure later in the loop
    // leaves a shortened file behind.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::filesystem::filesystem_error("cannot create file", path, std::error_code(errno, std::generic_category()));
    std::size_t done = 0;
    // A single write may take fewer bytes than asked, so the loop advances by what was written
    // until every byte is out; an interrupted call is retried.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved before close, which may overwrite it, so the error reported is the
            // one from write.
            const int error = errno;
            ::close(fd);
            throw std::filesystem::filesystem_error("cannot write file", path, std::error_code(error, std::generic_category()));
        }
        done += static_cast<std::size_t>(n);
    }
    // Errors from close are reported too, so a write that only fails when the file is closed still
    // surfaces.
    if (::close(fd) != 0) throw std::filesystem::filesystem_error("cannot close file", path, std::error_code(errno, std::generic_category()));
}

// The default ignores the type and reports every opaque lump as raw bytes of its length.
OpaqueLumpKind TextureContainerFormat::describeOpaque(std::uint8_t, const FileSlice& bytes) const {
    return OpaqueLumpKind::raw(bytes.count());
}

} // namespace radidu
