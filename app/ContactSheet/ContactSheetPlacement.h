#pragma once
// Puts the outputs of a contact sheet, written into the writer's staging folder, in place of what is at
// their destinations: a file through FilePlacement's replacement (the old file stays whole until the new
// one is complete), the web page's folder by an exchange with an old entry of that name, whose tree is then
// removed without following links. The staging folder is named for this process and recorded while it
// exists (StagingCleanup). Throws FileError (Kind::write), and what the writer throws.

#include "TexelforgeKit/Sheets/ContactSheetWriter.h"

#include <filesystem>
#include <vector>

namespace texelforge {

namespace ContactSheetPlacement {

// One staged output to its destination.
void place(const std::filesystem::path& staged, const std::filesystem::path& destination);

// Writes the sheet for a chosen location and puts every output in place; returns the outputs.
std::vector<std::filesystem::path> write(const texelforgekit::ContactSheetWriter& writer,
                                         const std::filesystem::path& url,
                                         const texelforgekit::ContactSheetWriter::Progress& progress);

} // namespace ContactSheetPlacement

} // namespace texelforge
