/*
 * Implements the contact sheet option helpers: clamping the gamma and choosing it automatically,
 * paper sizes and the nearest paper, per-tile-size measures, and the JSON form. One table of
 * measures feeds both the page metrics and TileStyle::contactSheet, so printed pages and tile
 * drawing agree on the tile sizes. jsonObject writes every field, turning enums into their
 * rawValue strings. fromJSONObject reads each key through the decoded overloads, which fall back
 * to the field's default one key at a time, so enum and bool fields come back as they were
 * written.
 */
#include "TexelforgeKit/Sheets/ContactSheetOptions.h"

#include "TexelforgeKit/Text/SystemFont.h"
#include "TexelforgeKit/Tiles/TileStyle.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace texelforgekit {

namespace {

// The writer and the reader use these same constants, so keys cannot drift apart between them.
const QString formatKey = QStringLiteral("format");
const QString texturesKey = QStringLiteral("textures");
const QString tileSizeKey = QStringLiteral("tileSize");
const QString darkKey = QStringLiteral("dark");
const QString paperKey = QStringLiteral("paper");
const QString tileBackgroundsKey = QStringLiteral("tileBackgrounds");
const QString headerAndFooterKey = QStringLiteral("headerAndFooter");
const QString gammaKey = QStringLiteral("gamma");

// The case whose raw value the key holds, else the fallback.
template <typename Enum, std::size_t N>
Enum decoded(const QJsonObject& object, const QString& key, const std::array<Enum, N>& cases, Enum fallback) {
    // A non-string value gives the fallback. Matching against the rawValue strings is exact, so
    // "Large" does not match "large" and falls back.
    const QJsonValue value = object.value(key);
    if (!value.isString()) return fallback;
    for (const Enum candidate : cases)
        if (ContactSheetOptions::rawValue(candidate) == value.toString()) return candidate;
    return fallback;
}

bool decoded(const QJsonObject& object, const QString& key, bool fallback) {
    // Only JSON true or false count; a number such as 1 gives the fallback.
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// Per tile size: small, medium, large.
struct TileMeasures {
    // The aggregate initialisers below are positional, so their values must follow this field
    // order.
    qreal tileSide, labelHeight, tileSpacing;
    qreal checkerSquare, cornerRadius, imageInset, labelGap, nameLineHeight, detailOffset;
    qreal nameFontSize, detailFontSize;
};

const TileMeasures& measures(ContactSheetOptions::TileSize size) {
    static const TileMeasures small{46, 22, 9, 4, 3, 3, 2.5, 9, 7.5, 5.5, 5};
    static const TileMeasures medium{68, 24, 11, 5, 4, 4, 3, 10, 9, 7, 6.3};
    static const TileMeasures large{104, 26, 13, 8, 5, 6, 3.5, 12, 10, 8.5, 7.5};
    // Medium and any unlisted value fall through to the medium measures.
    switch (size) {
    case ContactSheetOptions::TileSize::small:
        return small;
    case ContactSheetOptions::TileSize::large:
        return large;
    case ContactSheetOptions::TileSize::medium:
        break;
    }
    return medium;
}

} // namespace

double ContactSheetOptions::effectiveGamma() const {
    // A NaN read from elsewhere counts as the lightest setting rather than travelling on.
    if (!(gamma > gammaMinimum)) return gammaMinimum;
    return std::min(gamma, gammaMaximum);
}

double ContactSheetOptions::automaticGamma(double meanLightness) {
    // Maps a lightness of 15 to 55 onto x from 0 to 1. Example: 35 gives x = 0.5, then 0.5 × 0.3 +
    // 0.5 = 0.65, and 0.65 × 20 = 13 rounds to 13, so the result is 0.65.
    const double x = (meanLightness - 15) / 40;
    // Also catches a NaN lightness, because NaN > 0 is false.
    if (!(x > 0)) return gammaMinimum;
    // Halves away from zero (std::round): a mean of 45 gives 14.5 and so 0.75, where rint would give 0.70.
    return std::round((std::min(x, 1.0) * 0.3 + 0.5) * 20) / 20;
}

QSizeF ContactSheetOptions::paperSize(Paper paper) {
    // Every paper other than US Letter gets the A4 size.
    return paper == Paper::usLetter ? QSizeF(612, 792) : QSizeF(595, 842);
}

ContactSheetOptions::Paper ContactSheetOptions::paperClosestTo(const QSizeF& size) {
    const auto distance = [&](Paper candidate) {
        const QSizeF paperSize_ = paperSize(candidate);
        // Example: a 600 × 800 size is 12 + 8 = 20 from US Letter and 5 + 42 = 47 from A4, so US
        // Letter is chosen. A tie goes to A4.
        return std::abs(paperSize_.width() - size.width()) + std::abs(paperSize_.height() - size.height());
    };
    return distance(Paper::usLetter) < distance(Paper::a4) ? Paper::usLetter : Paper::a4;
}

SheetPages::Metrics ContactSheetOptions::metrics(TileSize tileSize) {
    const TileMeasures& m = measures(tileSize);
    // Only these three fields come from the table; the other Metrics fields keep their defaults.
    SheetPages::Metrics metrics;
    metrics.tileSide = m.tileSide;
    metrics.labelHeight = m.labelHeight;
    metrics.tileSpacing = m.tileSpacing;
    return metrics;
}

QString ContactSheetOptions::rawValue(Format value) {
    switch (value) {
    case Format::png:
        return QStringLiteral("png");
    case Format::html:
        return QStringLiteral("html");
    case Format::pdf:
        break;
    }
    // Pdf and any unlisted value give "pdf".
    return QStringLiteral("pdf");
}

QString ContactSheetOptions::rawValue(Textures value) {
    switch (value) {
    case Textures::all:
        return QStringLiteral("all");
    case Textures::selected:
        return QStringLiteral("selected");
    case Textures::shown:
        break;
    }
    return QStringLiteral("shown");
}

QString ContactSheetOptions::rawValue(TileSize value) {
    switch (value) {
    case TileSize::small:
        return QStringLiteral("small");
    case TileSize::large:
        return QStringLiteral("large");
    case TileSize::medium:
        break;
    }
    return QStringLiteral("medium");
}

QString ContactSheetOptions::rawValue(Paper value) {
    return value == Paper::usLetter ? QStringLiteral("usLetter") : QStringLiteral("a4");
}

QJsonObject ContactSheetOptions::jsonObject() const {
    QJsonObject object;
    object.insert(formatKey, rawValue(format));
    object.insert(texturesKey, rawValue(textures));
    object.insert(tileSizeKey, rawValue(tileSize));
    object.insert(darkKey, dark);
    object.insert(paperKey, rawValue(paper));
    object.insert(tileBackgroundsKey, tileBackgrounds);
    object.insert(headerAndFooterKey, headerAndFooter);
    object.insert(gammaKey, gamma);
    return object;
}

QByteArray ContactSheetOptions::json() const {
    return QJsonDocument(jsonObject()).toJson(QJsonDocument::Compact);
}

ContactSheetOptions ContactSheetOptions::fromJSONObject(const QJsonObject& object) {
    // The fallbacks come from a default-constructed value, so they follow the member initialisers
    // in the header.
    const ContactSheetOptions defaults;
    ContactSheetOptions options;
    options.format =
        decoded(object, formatKey, std::array{Format::pdf, Format::png, Format::html}, defaults.format);
    options.textures =
        decoded(object, texturesKey, std::array{Textures::all, Textures::shown, Textures::selected},
                defaults.textures);
    options.tileSize =
        decoded(object, tileSizeKey, std::array{TileSize::small, TileSize::medium, TileSize::large},
                defaults.tileSize);
    options.dark = decoded(object, darkKey, defaults.dark);
    options.paper = decoded(object, paperKey, std::array{Paper::a4, Paper::usLetter}, defaults.paper);
    options.tileBackgrounds = decoded(object, tileBackgroundsKey, defaults.tileBackgrounds);
    options.headerAndFooter = decoded(object, headerAndFooterKey, defaults.headerAndFooter);
    const QJsonValue gamma = object.value(gammaKey);
    // Any JSON number is taken, whole numbers included, since QJsonValue treats every number as a
    // double; the value is left unclamped.
    options.gamma = gamma.isDouble() ? gamma.toDouble() : defaults.gamma;
    return options;
}

std::optional<ContactSheetOptions> ContactSheetOptions::fromJSON(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Malformed JSON, or a top-level array or scalar, gives nothing. An empty object gives all
    // defaults.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJSONObject(document.object());
}

TileStyle TileStyle::contactSheet(const ContactSheetOptions& options) {
    // The name and detail fonts scale with the tile size, while the header fonts and the
    // emphasised font are fixed.
    const TileMeasures& m = measures(options.tileSize);
    TileStyle style(options.dark, SystemFont::monospaced(m.nameFontSize),
                    SystemFont::regular(m.detailFontSize), SystemFont::emphasized(9));
    style.checkerSquare = m.checkerSquare;
    style.cornerRadius = m.cornerRadius;
    style.imageInset = m.imageInset;
    style.labelGap = m.labelGap;
    style.nameLineHeight = m.nameLineHeight;
    style.detailOffset = m.detailOffset;
    style.headerTitleFont = SystemFont::emphasized(15);
    style.headerFont = SystemFont::regular(9.5);
    style.countsFont = SystemFont::regular(8.5);
    style.sectionCountFont = SystemFont::regular(9);
    style.headerIconSide = 44;
    style.headerIconGap = 12;
    style.headerLineHeights = {19, 13, 12};
    // With backgrounds off the tile background becomes fully transparent, matching the page's
    // ".im{background:none}" rule.
    if (!options.tileBackgrounds) style.tileBackground = QColor::fromRgbF(0, 0, 0, 0);
    return style;
}

} // namespace texelforgekit
