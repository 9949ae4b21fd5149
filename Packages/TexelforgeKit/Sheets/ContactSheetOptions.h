#pragma once
// How a contact sheet is made: its output, which of a window's textures it shows, the tile size, the page
// appearance and paper, tile backgrounds, the running header and footer, and the display gamma of the
// textures. A plain value compared field by field. Throws nothing.

namespace texelforgekit {

struct ContactSheetOptions {
    enum class Format { pdf, png, html };
    enum class Textures { all, shown, selected };
    enum class TileSize { small, medium, large };
    enum class Paper { a4, usLetter };

    Format format = Format::pdf;
    Textures textures = Textures::shown;
    TileSize tileSize = TileSize::medium;
    bool dark = false;
    Paper paper = Paper::a4;
    bool tileBackgrounds = true;
    bool headerAndFooter = true;
    // As stored, not clamped.
    double gamma = 0.7;

    bool operator==(const ContactSheetOptions&) const = default;
};

} // namespace texelforgekit
