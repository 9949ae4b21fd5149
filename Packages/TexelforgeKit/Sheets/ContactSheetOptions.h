#pragma once
// How a contact sheet is made: its output, which of a window's textures it shows, the tile size, the page
// appearance and paper, tile backgrounds, the running header and footer, and the display gamma of the
// textures; with the measures that follow from them (paper sizes, page metrics per tile size; the tile
// style is TileStyle::contactSheet) and the JSON form kept in the settings. A plain value compared field
// by field. Throws nothing.

#include "TexelforgeKit/Sheets/SheetPages.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSizeF>
#include <QString>

#include <optional>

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

    // The closed range every reader of the gamma keeps to.
    static constexpr double gammaMinimum = 0.5;
    static constexpr double gammaMaximum = 1.0;
    // The gamma clamped into gammaMinimum ... gammaMaximum.
    double effectiveGamma() const;
    // The gamma for a mean CIE L* lightness of a sheet's textures: 0.5 at 15 and below, 0.8 at 55 and
    // above, in steps of 0.05 between.
    static double automaticGamma(double meanLightness);

    // 595 × 842 points for A4, 612 × 792 for US Letter.
    static QSizeF paperSize(Paper paper);
    // US Letter only when strictly nearer (sum of the side differences) than A4.
    static Paper paperClosestTo(const QSizeF& size);
    // The page metrics of a tile size.
    static SheetPages::Metrics metrics(TileSize tileSize);

    // The raw values of the JSON form: "pdf", "all", "small", "usLetter", …
    static QString rawValue(Format value);
    static QString rawValue(Textures value);
    static QString rawValue(TileSize value);
    static QString rawValue(Paper value);

    // All eight keys: "format", "textures", "tileSize", "dark", "paper", "tileBackgrounds",
    // "headerAndFooter", "gamma".
    QJsonObject jsonObject() const;
    QByteArray json() const;
    // Each key read on its own: a missing key, a wrong type or an unknown raw value gives that field's
    // default; other keys are ignored; the gamma is kept unclamped.
    static ContactSheetOptions fromJSONObject(const QJsonObject& object);
    // None when the data is no JSON object.
    static std::optional<ContactSheetOptions> fromJSON(const QByteArray& data);
};

} // namespace texelforgekit
