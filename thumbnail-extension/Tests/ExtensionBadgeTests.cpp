/*
 * Checks the badge's geometry on squares from 16 to 4096 pixels, then its painting on a flat green
 * image, where every pixel outside the plate must stay untouched.
 */
#include "ExtensionBadge.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace texelforge;

TEST(ExtensionBadge, SitsInTheBottomRightCornerAndKeepsItsLettersOnThePlate) {
    for (const int side : {16, 128, 256, 4096}) {
        SCOPED_TRACE(side);
        const QRectF square(0, 0, side, side);
        const QRectF plate = ExtensionBadge::plate("WAD", square);
        EXPECT_TRUE(square.contains(plate));
        EXPECT_GT(plate.center().x(), side * 0.6);
        EXPECT_GT(plate.center().y(), side * 0.8);
        EXPECT_LT(plate.width(), side * 0.5);
        // The path holds centre lines only, so its bounding rect leaves out the stroke's width.
        const QRectF letters = ExtensionBadge::letters("WAD", square).boundingRect();
        EXPECT_TRUE(plate.contains(letters));
        EXPECT_GT(letters.width(), plate.width() * 0.6);
    }
    // Letters it has no strokes for take no room.
    const QRectF square(0, 0, 256, 256);
    EXPECT_EQ(ExtensionBadge::plate("W?A D", square), ExtensionBadge::plate("WAD", square));
}

TEST(ExtensionBadge, DrawsWhiteLettersOnADarkPlateAndNothingElsewhere) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 160, 40));
    const QImage before = image;
    {
        QPainter painter(&image);
        ExtensionBadge::draw("WAD", QRectF(0, 0, 256, 256), painter);
    }
    const QRect plate =
        ExtensionBadge::plate("WAD", QRectF(0, 0, 256, 256)).toAlignedRect().adjusted(-2, -2, 2, 2);
    int white = 0, dark = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb p = image.pixel(x, y);
            if (!plate.contains(x, y)) {
                ASSERT_EQ(p, before.pixel(x, y)) << x << ", " << y;
                continue;
            }
            if (qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240) ++white;
            // The plate's fill, green 24 at alpha 215 over green 160, gives about 20.2 + 25.1 ≈
            // 45, so a green under 50 marks the plate; the background itself never counts.
            if (qGreen(p) < 50) ++dark;
        }
    }
    EXPECT_GT(white, 150);
    EXPECT_GT(dark, 1000);
}
