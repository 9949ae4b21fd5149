#pragma once
// File ▸ "New from BSP…": the compiled maps chosen in its open panel (of MapImport::mapTypes()) are read off
// the main thread; when they give textures, those become the content of one new document, whose window adds
// them converted to its game with the note after them; when they give none, the note on what was read is
// the application's alert. Main thread; throws nothing.

#include "Document/DocumentController.h"
#include "Import/MapNote.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace texelforge {

namespace NewFromBSP {

// Reads the maps on the user-initiated pool; back on the main thread, makes the new document through the
// controller (while it exists), or hands `alert` the note for no textures added, when there is one.
void run(std::vector<std::filesystem::path> maps, DocumentController& controller,
         std::function<void(MapNote)> alert);

} // namespace NewFromBSP

} // namespace texelforge
