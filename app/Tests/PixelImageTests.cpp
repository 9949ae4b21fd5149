#include "Views/FittedImage.h"
#include "Views/PixelImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace texelforge;

namespace {

// Pixels alternating black and white by column: any smoothing leaves greys.
QImage stripes(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    return image;
}

// Whether any pixel inside `area` is neither black nor white.
bool hasGreys(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255)) return true;
        }
    return false;
}

// What the fitted image paints into `points` × `points` on a screen of `scale` pixels per point.
QImage fittedOnScreen(const QImage& source, int points, qreal scale) {
    QImage screen(QSize(points, points) * scale, QImage::Format_RGB32);
    screen.setDevicePixelRatio(scale);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    FittedImage::paint(painter, QRectF(0, 0, points, points), source);
    return screen;
}

} // namespace

TEST(PixelImageTests, ASixteenPixelImageInATwoHundredByHundredSpaceIsAHundredSquareWithoutSmoothing) {
    PixelImage view(stripes(16, 16));
    view.resize(200, 100);
    EXPECT_EQ(view.imageRect(), QRectF(50, 0, 100, 100));
    EXPECT_EQ(view.sizeHint(), QSize(16, 16));
    QImage shown(200, 100, QImage::Format_RGB32);
    shown.fill(Qt::white);
    view.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_FALSE(hasGreys(shown, QRect(0, 0, 200, 100)));
    // Each texture pixel is a square of 6.25 points: the second column is white.
    EXPECT_EQ(shown.pixelColor(52, 50), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(58, 50), QColor(Qt::white));
}

TEST(PixelImageTests, FittedImagesAreSharpFromTheirOwnPixelSizeUpAndSmoothBelowIt) {
    struct Case {
        qreal shownWidth;
        qreal scale;
        int imageWidth;
        bool sharp;
    };
    for (const auto& c : std::vector<Case>{{64, 2, 64, true},
                                           {16, 2, 64, false},
                                           {32, 2, 64, true},
                                           {31.5, 2, 64, false},
                                           {0, 2, 64, false},
                                           {64, 1, 64, true}})
        EXPECT_EQ(FittedImage::isSharp(c.shownWidth, c.scale, c.imageWidth), c.sharp)
            << c.shownWidth << " points at " << c.scale << "x for " << c.imageWidth << " pixels";

    // 64 points on a 2x screen are 128 pixels for a 64-pixel texture: drawn sharp. At 16 points, 32 pixels:
    // smoothed.
    const QImage texture = stripes(64, 64);
    EXPECT_FALSE(hasGreys(fittedOnScreen(texture, 64, 2), QRect(0, 0, 128, 128)));
    EXPECT_TRUE(hasGreys(fittedOnScreen(texture, 16, 2), QRect(0, 0, 32, 32)));
    // Smaller than the texture in points, larger in the screen's pixels.
    EXPECT_FALSE(hasGreys(fittedOnScreen(texture, 48, 2), QRect(0, 0, 96, 96)));
    EXPECT_TRUE(hasGreys(fittedOnScreen(texture, 48, 1), QRect(0, 0, 48, 48)));
}

TEST(PixelImageTests, AFittedImageWidgetChoosesByItsLaidOutWidth) {
    FittedImage view(stripes(64, 32));
    view.resize(200, 50);
    // Fitted by height: 100 × 50 points, centred.
    EXPECT_EQ(view.imageRect(), QRectF(50, 0, 100, 50));
    EXPECT_EQ(view.shownWidth(), 100);
    QImage shown(200, 50, QImage::Format_RGB32);
    view.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_FALSE(hasGreys(shown, QRect(50, 0, 100, 50)));

    view.resize(32, 32);
    QImage small(32, 32, QImage::Format_RGB32);
    view.render(&small, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_TRUE(hasGreys(small, QRect(0, 8, 32, 16)));
}
