#pragma once
// The colours, fonts and metrics of texture tiles, list rows, section titles, sheet headers, pages and the
// compact preview card, for the light or the dark appearance. Colours are sRGB; sizes are in points
// (painter units, see Typesetter). Every field may be changed (sheets fit metrics and fonts to their tile
// size); checkerSquare must stay positive. Throws nothing; building a style needs a running
// QGuiApplication (the header fonts are the desktop's).

#include "TexelforgeKit/Text/SystemFont.h"

#include <QColor>
#include <QFont>

#include <vector>

namespace texelforgekit {

struct ContactSheetOptions;

struct TileStyle {
    QColor tileBackground;
    QColor name;
    QColor secondary;
    QColor separator;
    QColor warning;
    QColor checkerLight;
    QColor checkerDark;
    qreal checkerSquare = 8;
    qreal cornerRadius = 6;
    qreal imageInset = 6;
    qreal labelGap = 4;
    qreal nameLineHeight = 16;
    qreal detailOffset = 15;
    QFont nameFont;
    QFont detailFont;
    QFont titleFont;
    QFont headerTitleFont = SystemFont::emphasized(17);
    QFont headerFont = SystemFont::regular(13);
    QFont countsFont = SystemFont::regular(12);
    QFont markFont = SystemFont::emphasized(12);
    QFont sectionCountFont = SystemFont::regular(10);
    qreal headerIconSide = 52;
    qreal headerIconGap = 14;
    std::vector<qreal> headerLineHeights = {24, 20, 18};
    QColor page;
    QColor link;
    QFont footerFont = SystemFont::regular(7);

    // Field by field: colours invalid and the caller's fonts the default font until set.
    TileStyle() = default;
    // The style of the light (dark false) or the dark appearance with the caller's fonts for names,
    // details and section titles.
    TileStyle(bool dark, QFont nameFont, QFont detailFont, QFont titleFont);
    // The style of contact-sheet pages: the options' appearance, with fonts and tile measures of their tile
    // size and a clear tile background without tile backgrounds. Made beside the options (Sheets/).
    static TileStyle contactSheet(const ContactSheetOptions& options);

    bool operator==(const TileStyle&) const = default;
};

} // namespace texelforgekit
