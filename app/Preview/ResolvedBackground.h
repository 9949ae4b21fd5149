#pragma once
// A background texture that was found, with the game it is drawn in, the file name of its WAD (absent
// for a WAD not saved yet) and, for one read from a file on disk, that file's modification time, by which
// a changed file is read again. A value; throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/Lump.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace texelforge {

struct ResolvedBackground {
    radidu::Lump lump;
    std::shared_ptr<const radidu::GameProfile> profile;
    std::optional<QString> fileName;
    // Nanoseconds since 1970; absent for textures of open documents and when unreadable.
    std::optional<std::int64_t> modified;
};

} // namespace texelforge
