/*
 * Tests the application icon. Every size AppIcon::sizes() lists must exist as a resource picture,
 * square, with transparent corners and an opaque centre. At start-up a single-size window icon is
 * set first, and the full set follows once a window has been shown and painted.
 */
#include "Style/AppIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace texelforge;

// Each size the build draws is in the program, square, with a clear margin around an opaque tile: a size the
// build stopped drawing, or a picture that lost its alpha channel, shows here.
TEST(AppIconTests, TheBuiltInIconHasEverySizeWithAClearMarginAndAnOpaqueMiddle) {
    for (const int side : AppIcon::sizes()) {
        SCOPED_TRACE(side);
        const QImage picture(QStringLiteral(":/icons/texelforge/%1.png").arg(side));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(side, side));
        EXPECT_TRUE(picture.hasAlphaChannel());
        // The two opposite corners stand for the clear margin and the centre for the tile; for
        // side 16, the centre pixel is (8, 8).
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(side - 1, side - 1)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(side / 2, side / 2)), 255);
    }
    const QIcon icon = AppIcon::builtIn();
    EXPECT_EQ(icon.availableSizes().size(), static_cast<qsizetype>(AppIcon::sizes().size()));
    // A size between two drawn ones is made from the next larger.
    EXPECT_EQ(icon.pixmap(QSize(40, 40)).size(), QSize(40, 40));
    EXPECT_FALSE(AppIcon::icon().isNull());
}

TEST(AppIconTests, TheStartSetsOneSizeAndTheRestFollowsOnceAWindowIsPainted) {
    const struct {
        int devicePixels;
        int side;
    } cases[] = {{32, 32}, {40, 48}, {64, 64}, {1, 16}, {1000, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devicePixels);
        const QIcon first = AppIcon::firstIcon(c.devicePixels);
        EXPECT_EQ(first.availableSizes(), QList<QSize>{QSize(c.side, c.side)});
        EXPECT_FALSE(first.pixmap(c.side).isNull());
    }

    const QIcon before = QGuiApplication::windowIcon();
    // Cleared first, so the wait below can only end on the icon that setFirstSoon sets later from
    // the event loop.
    QGuiApplication::setWindowIcon(QIcon());
    AppIcon::setFirstSoon(40);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::windowIcon().isNull(); }, 10000));
    EXPECT_EQ(QGuiApplication::windowIcon().availableSizes(), QList<QSize>{QSize(48, 48)});
    // completeLater does not fill in the sizes on the next pass of events by itself: the count
    // stays at one until a window is shown.
    AppIcon::completeLater();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::windowIcon().availableSizes().size(), 1);
    QWidget window;
    window.resize(200, 100);
    window.show();
    // The full count is the theme icon's when the platform theme has one, and otherwise the number
    // of built-in sizes.
    const qsizetype full = QIcon::hasThemeIcon(QStringLiteral("texelforge"))
                               ? QIcon::fromTheme(QStringLiteral("texelforge")).availableSizes().size()
                               : static_cast<qsizetype>(AppIcon::sizes().size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::windowIcon().availableSizes().size() == full; },
                                10000));
    QGuiApplication::setWindowIcon(before);
}
