#pragma once
// Textures on their way into a WAD whose names collide with names already there, waiting for the user's
// answers in the conflict sheet. Identified by `id`. Throws nothing.

#include "Document/ConflictChoice.h"

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace texelforge {

struct PendingInsertion {
    // Told the number of textures inserted, or none when the insertion is cancelled. Main thread.
    using Completion = std::function<void(std::optional<std::int64_t>)>;

    radidu::UUID id;
    // Already copied with new ids, in insertion order.
    std::vector<radidu::Lump> lumps;
    // The undo action name of the insertion.
    QString actionName;
    // By position in `lumps`.
    std::map<std::int64_t, ConflictChoice> choices;
    // Positions in `lumps` whose name clashes, in increasing order.
    std::vector<std::int64_t> conflicts;
    Completion completion;

    std::int64_t remainingConflicts() const;
};

} // namespace texelforge
