/*
 * Checks that isDark goes by the Window colour alone and splits at the middle lightness, so grey
 * 127 counts as dark and grey 128 does not. Base and WindowText are set against each case's
 * answer, so they cannot decide it.
 */
#include "TexelforgeKit/Desktop/Appearance.h"

#include <QPalette>

#include <gtest/gtest.h>

using texelforgekit::Appearance::isDark;

TEST(Appearance, OnlyTheWindowColourBelowTheMiddleLightnessIsDark) {
    struct Case {
        QColor window;
        bool dark;
    };
    for (const Case& c :
         {Case{Qt::black, true}, Case{QColor(127, 127, 127), true}, Case{QColor(128, 128, 128), false},
          Case{Qt::white, false}, Case{QColor(50, 50, 50), true}, Case{QColor(239, 239, 239), false}}) {
        SCOPED_TRACE(c.window.name().toStdString());
        QPalette palette(c.window);
        palette.setColor(QPalette::Window, c.window);
        // The other colours do not count.
        palette.setColor(QPalette::Base, c.dark ? Qt::white : Qt::black);
        palette.setColor(QPalette::WindowText, c.dark ? Qt::black : Qt::white);
        EXPECT_EQ(isDark(palette), c.dark);
    }
}
