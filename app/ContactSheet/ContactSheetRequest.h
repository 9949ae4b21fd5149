#pragma once
// Asks a window to present the contact-sheet dialog, for export or for printing, with the textures preset
// or left to the dialog. A fresh id per request, so that each request is presented once.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"

#include "RADIdu/Model/UUID.h"

#include <optional>

namespace texelforge {

struct ContactSheetRequest {
    radidu::UUID id;
    std::optional<texelforgekit::ContactSheetOptions::Textures> textures;
    bool printing = false;

    bool operator==(const ContactSheetRequest&) const = default;
};

} // namespace texelforge
