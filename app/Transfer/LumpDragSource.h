#pragma once
// What a view that drags textures out tells the drop reader of any window: the lumps of the drag it runs
// (empty when none) and the game they belong to (none when the view has no model). The browsers' views
// implement it; a drop finds it as the drag's source. Main thread; throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/Lump.h"

#include <memory>
#include <vector>

namespace texelforge {

class LumpDragSource {
public:
    virtual ~LumpDragSource() = default;

    virtual std::vector<radidu::Lump> draggedLumps() const = 0;
    virtual std::shared_ptr<const radidu::GameProfile> draggedGame() const = 0;
};

} // namespace texelforge
