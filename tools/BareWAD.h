#pragma once
// What the bare programs beside texelforge-actions share: a WAD file read whole and made into its
// container with the libraries alone. None when the file can't be read.

#include "RADIdu/Formats/FormatRegistry.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace bare {

inline std::optional<radidu::TextureContainer> readWAD(const std::filesystem::path& file) {
    std::error_code error;
    radidu::FormatRegistry::Bytes bytes(std::filesystem::file_size(file, error));
    std::ifstream in(file, std::ios::binary);
    if (error || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return radidu::FormatRegistry::standard().read(std::move(bytes));
}

} // namespace bare
