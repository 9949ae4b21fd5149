/*
 * Tests that the checkerboard's dark squares are whole 8-point squares starting dark at the top
 * left. They check this three ways: as a path, as the pixels of a grabbed widget, and as what the
 * static painter draws into a rect, where the pattern starts at the rect's corner and is clipped
 * to it.
 */
#include "Views/Checkerboard.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace texelforge;

TEST(CheckerboardTests, TwentyByTenHasThreeColumnsAndTwoRowsWithTheTopLeftSquareDark) {
    const QPainterPath squares = Checkerboard::darkSquares(QSizeF(20, 10));
    // With 8-point squares, 20 by 10 needs 3 columns and 2 rows, and 3 of those 6 squares are
    // dark.
    EXPECT_EQ(squares.toSubpathPolygons().size(), 3);
    // Whole squares at the edges; the view clips them.
    EXPECT_EQ(squares.boundingRect(), QRectF(0, 0, 24, 16));

    Checkerboard board(Qt::white, Qt::black);
    board.resize(20, 10);
    // The grab is 20 by 10 because the scale is one pixel per point here, so every square edge
    // falls on a whole pixel.
    const QImage image = board.grab().toImage();
    ASSERT_EQ(image.size(), QSize(20, 10));
    struct Case {
        QPoint point;
        bool dark;
    };
    // The middle of each square, in column, row order: dark at (0, 0), (2, 0) and (1, 1).
    for (const auto& c : std::vector<Case>{{{4, 4}, true},
                                           {{12, 4}, false},
                                           {{18, 4}, true},
                                           {{4, 9}, false},
                                           {{12, 9}, true},
                                           {{18, 9}, false}}) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(image.pixelColor(c.point), c.dark ? QColor(Qt::black) : QColor(Qt::white));
    }
}

// The rect 10,10 12×12 covers the first square fully (10 to 18) and the next one only in part (18
// to 22).
TEST(CheckerboardTests, ThePainterStartsThePatternAtTheRectAndStaysInsideIt) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    Checkerboard::paint(painter, QRectF(10, 10, 12, 12), Qt::white, Qt::black);
    painter.end();
    // The point 12,12 lies in the square starting at 10,10, which is the first and dark one; 20,12
    // lies in the next column (18 to 26).
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::white));
    // The point 20,20 is row 1, column 1, which is dark again, as at the top left.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    // Nothing spills past the cut squares.
    EXPECT_EQ(image.pixelColor(23, 12), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(12, 23), QColor(Qt::red));
}
