/*
 * Detects a container's format from its leading bytes, reads it and writes it back out. Each
 * registered format is asked in turn whether the bytes match. Only when none does are the bytes
 * compared with a list of known foreign signatures, so that these can be refused by name. The
 * detecting reads pass the standard game registry's default profile id and read options to the
 * format, then overwrite gameProfileID with the game detected from the result. The overloads that
 * take a game id skip detection. Writing looks up the format by the container's formatID.
 */
#include "RADIdu/Formats/FormatRegistry.h"

#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <algorithm>

namespace radidu {

FormatRegistry::FormatRegistry(std::vector<FormatPointer> formats, std::vector<KnownSignature> knownUnsupported)
    : formats_(std::move(formats)), knownUnsupported_(std::move(knownUnsupported)) {}

const FormatRegistry& FormatRegistry::standard() {
    // A function-local static is built once, on first call. Its initialisation is thread-safe
    // under C++11, and every caller shares the same instance.
    static const FormatRegistry registry({std::make_shared<WAD2Format>(), std::make_shared<WAD3Format>()},
                                         {KnownSignature("IWAD", "Doom IWAD"), KnownSignature("PWAD", "Doom PWAD"),
                                          KnownSignature("PACK", "Quake PAK archive")});
    return registry;
}

// Supported formats are tried before the refused signatures, so a format whose matches accepts
// bytes that begin with a refused magic still wins. A signature is compared as a prefix, and data
// shorter than a magic never matches it. For example, "PWAD…" that no format accepts gives
// Unsupported{"Doom PWAD"}.
FormatRegistry::Detection FormatRegistry::detect(std::span<const std::uint8_t> data) const {
    for (const auto& format : formats_)
        if (format->matches(data)) return {Detection::Supported{format}};
    for (const auto& signature : knownUnsupported_)
        if (data.size() >= signature.magic.size() &&
            std::equal(signature.magic.begin(), signature.magic.end(), data.begin()))
            return {Detection::Unsupported{signature.name}};
    return {Detection::Unknown{}};
}

// Collapses a Detection into a format or an error. An Unsupported result throws with the
// signature's display name, and Unknown throws unknownFormat.
FormatRegistry::FormatPointer FormatRegistry::supportedFormat(std::span<const std::uint8_t> data) const {
    const Detection detection = detect(data);
    if (const auto* supported = std::get_if<Detection::Supported>(&detection.value)) return supported->format;
    if (const auto* unsupported = std::get_if<Detection::Unsupported>(&detection.value))
        throw WADError::unsupportedFormat(unsupported->name);
    throw WADError::unknownFormat();
}

TextureContainer FormatRegistry::read(Bytes data) const {
    return read(ByteBuffer(std::move(data)));
}

TextureContainer FormatRegistry::read(ByteBuffer data) const {
    const auto format = supportedFormat(data.bytes());
    const auto& games = GameProfileRegistry::standard();
    // The default profile's id is only provisional. detectGame needs the container that was
    // already read, so the game can be replaced only after the read.
    TextureContainer container = format->read(std::move(data), games.defaultProfile()->id(), games.readOptions(*format));
    container.gameProfileID = games.detectGame(container)->id();
    return container;
}

TextureDirectory FormatRegistry::readDirectory(Bytes data) const {
    return readDirectory(ByteBuffer(std::move(data)));
}

TextureDirectory FormatRegistry::readDirectory(ByteBuffer data) const {
    const auto format = supportedFormat(data.bytes());
    const auto& games = GameProfileRegistry::standard();
    TextureDirectory directory =
        format->readDirectory(std::move(data), games.defaultProfile()->id(), games.readOptions(*format));
    directory.gameProfileID = games.detectGame(directory)->id();
    return directory;
}

TextureDirectory FormatRegistry::readDirectory(const std::shared_ptr<FileSource>& source) const {
    // Formats and refused kinds are told apart by their first bytes, which a header holds.
    constexpr std::int64_t signatureLength = 12;
    // Only the leading bytes are read to detect the format, never the whole file. A file shorter
    // than 12 bytes is passed whole, for example 8 bytes for an 8-byte file, and detection then
    // sees just those.
    const auto head = source->read(0, std::min(source->count(), signatureLength), source->fileName());
    const auto format = supportedFormat(head);
    const auto& games = GameProfileRegistry::standard();
    TextureDirectory directory =
        format->readDirectory(source, games.defaultProfile()->id(), games.readOptions(*format));
    directory.gameProfileID = games.detectGame(directory)->id();
    return directory;
}

TextureContainer FormatRegistry::read(Bytes data, const std::string& gameProfileID) const {
    // The result keeps gameProfileID exactly as given, not the id of the profile it resolved to.
    // Only the read options come from the resolved profile.
    const auto format = supportedFormat(data);
    const auto profile = GameProfileRegistry::standard().resolve(gameProfileID);
    return format->read(std::move(data), gameProfileID, profile->readOptions(*format));
}

TextureDirectory FormatRegistry::readDirectory(Bytes data, const std::string& gameProfileID) const {
    const auto format = supportedFormat(data);
    const auto profile = GameProfileRegistry::standard().resolve(gameProfileID);
    return format->readDirectory(std::move(data), gameProfileID, profile->readOptions(*format));
}

// This is a linear search that returns the first registered format with that id. It returns
// nullptr when none has it.
FormatRegistry::FormatPointer FormatRegistry::format(const std::string& id) const {
    for (const auto& format : formats_)
        if (format->id() == id) return format;
    return nullptr;
}

// Throws noWriter when formatID names no registered format, so both write overloads never call
// through a null pointer.
FormatRegistry::FormatPointer FormatRegistry::writer(const TextureContainer& container) const {
    auto found = format(container.formatID);
    if (!found) throw WADError::noWriter(container.formatID);
    return found;
}

FormatRegistry::Bytes FormatRegistry::write(const TextureContainer& container) const {
    return writer(container)->write(container);
}

void FormatRegistry::write(const TextureContainer& container, const std::filesystem::path& path) const {
    writer(container)->write(container, path);
}

} // namespace radidu
