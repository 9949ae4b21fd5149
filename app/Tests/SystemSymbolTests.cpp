#include "Style/SymbolIcon.h"
#include "Style/SystemSymbol.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <gtest/gtest.h>

using namespace texelforge;

namespace {

// The symbol drawn into the middle of a 40-point image, fitted into a 24-point square.
QImage drawn(const QString& name, const std::optional<QColor>& secondary, bool* known = nullptr) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool painted = SystemSymbol::paint(painter, QRectF(8, 8, 24, 24), name, SystemSymbol::Weight::bold,
                                             Qt::white, secondary);
    if (known) *known = painted;
    return image;
}

bool anythingOutside(const QImage& image, const QRect& inside) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

} // namespace

TEST(SystemSymbolTests, EveryNamedSymbolDrawsInsideItsRectAndAnUnknownNameDrawsNothing) {
    for (const QString& name : SystemSymbol::names()) {
        SCOPED_TRACE(name.toStdString());
        bool known = false;
        const QImage image = drawn(name, QColor(Qt::red), &known);
        EXPECT_TRUE(known);
        EXPECT_FALSE(anythingOutside(image, QRect(8, 8, 24, 24)));
        EXPECT_TRUE(anythingOutside(image, QRect()));
        EXPECT_FALSE(SystemSymbol::image(name, 14, 2, SystemSymbol::Weight::regular, Qt::black).isNull());
    }
    bool known = true;
    const QImage nothing = drawn("no.such.symbol", std::nullopt, &known);
    EXPECT_FALSE(known);
    EXPECT_FALSE(anythingOutside(nothing, QRect()));
    EXPECT_TRUE(SystemSymbol::size("no.such.symbol", 14).isEmpty());
}

TEST(SystemSymbolTests, TwoColoursPaintTheMarkOnTheShapeOneColourCutsTheMarkOut) {
    // The middle of the cross, and a point of the octagon beside it.
    const QImage palette = drawn("xmark.octagon.fill", QColor(Qt::red));
    EXPECT_EQ(palette.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(palette.pixelColor(20, 12), QColor(Qt::red));
    const QImage single = drawn("xmark.octagon.fill", std::nullopt);
    EXPECT_EQ(qAlpha(single.pixel(20, 20)), 0);
    EXPECT_EQ(single.pixelColor(20, 12), QColor(Qt::white));
}

// The program draws its symbols from the paths the build stored: they must be the paths the program would
// make itself, for every symbol and weight (a build that stored stale or no paths fails here).
TEST(SystemSymbolTests, TheProgramCarriesThePathsItWouldMakeOfEverySymbol) {
    const QResource stored(QStringLiteral(":/symbols/prepared-paths"));
    ASSERT_TRUE(stored.isValid());
    const QByteArray made = SystemSymbol::preparedPaths();
    EXPECT_GT(made.size(), 0);
    EXPECT_TRUE(stored.uncompressedData() == made);
}

TEST(SystemSymbolTests, ASymbolIsDrawnOncePerSizeScaleAndColour) {
    const auto image = [](qreal points, qreal scale, const QColor& colour) {
        return SystemSymbol::image(QStringLiteral("doc"), points, scale, SystemSymbol::Weight::regular,
                                   colour);
    };
    const QImage first = image(14, 2, Qt::black);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(image(14, 2, Qt::black).cacheKey(), first.cacheKey());
    // Any other size, scale or colour is a picture of its own, and the first one stays as it was drawn.
    for (const QImage& other : {image(13, 2, Qt::black), image(14, 1, Qt::black), image(14, 2, Qt::red)}) {
        EXPECT_NE(other.cacheKey(), first.cacheKey());
        EXPECT_NE(other, first);
    }
    EXPECT_EQ(image(14, 2, Qt::black), first);
    EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() - 3).alpha() > 0,
              image(14, 2, Qt::red).pixelColor(first.width() / 2, first.height() - 3).alpha() > 0);
}

TEST(SymbolIconTests, AnIconIsDrawnOncePerSizeScaleAndColour) {
    const QIcon icon = SymbolIcon::make(QStringLiteral("plus"));
    const QPixmap first = icon.pixmap(QSize(16, 16), 1.0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).cacheKey(), first.cacheKey());
    EXPECT_EQ(SymbolIcon::make(QStringLiteral("plus")).pixmap(QSize(16, 16), 1.0).cacheKey(),
              first.cacheKey());
    EXPECT_NE(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).cacheKey(), first.cacheKey());
    EXPECT_NE(icon.pixmap(QSize(20, 20), 1.0).cacheKey(), first.cacheKey());
}
