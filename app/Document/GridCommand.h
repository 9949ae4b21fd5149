#pragma once
// What the visible browser of a window is asked to do: scroll a texture into view (senders select it
// themselves; the command leaves the selection alone), export textures as PNG files, export or print a
// contact sheet, or take the keyboard focus back.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"

#include "RADIdu/Model/UUID.h"

#include <utility>
#include <variant>
#include <vector>

namespace texelforge {

struct GridCommand {
    struct Reveal {
        radidu::UUID id;
        bool operator==(const Reveal&) const = default;
    };
    struct Export {
        std::vector<radidu::UUID> ids;
        bool operator==(const Export&) const = default;
    };
    struct ExportContactSheet {
        texelforgekit::ContactSheetOptions options;
        bool operator==(const ExportContactSheet&) const = default;
    };
    struct PrintContactSheet {
        texelforgekit::ContactSheetOptions options;
        bool operator==(const PrintContactSheet&) const = default;
    };
    struct Focus {
        bool operator==(const Focus&) const = default;
    };

    std::variant<Reveal, Export, ExportContactSheet, PrintContactSheet, Focus> value;

    static GridCommand reveal(radidu::UUID id) { return {Reveal{id}}; }
    static GridCommand exportTextures(std::vector<radidu::UUID> ids) { return {Export{std::move(ids)}}; }
    static GridCommand exportContactSheet(texelforgekit::ContactSheetOptions options) {
        return {ExportContactSheet{options}};
    }
    static GridCommand printContactSheet(texelforgekit::ContactSheetOptions options) {
        return {PrintContactSheet{options}};
    }
    static GridCommand focus() { return {Focus{}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const GridCommand&) const = default;
};

} // namespace texelforge
