// The counted texts read in English for one and for many, from the forms built into the programs.

#include "Views/MainWindow.h"

#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace texelforge;

// Each case gives a translation context, a source text with %n, and the English it must produce
// for a count of 1 and for a count of 3.
TEST(CountedTextsTests, OneReadsSingularAndOtherCountsPlural) {
    struct Case {
        const char* context;
        const char* source;
        const char* one;
        const char* three;
    };
    // The contexts must match the ones the texts are translated under; with a wrong context,
    // translate returns the source with %n filled in, and the singular checks fail.
    const Case cases[] = {
        {"texelforge::MainWindow", "%n textures", "1 texture", "3 textures"},
        {"texelforge::StatusBar", "%n items · %1", "1 item · %1", "3 items · %1"},
        {"texelforge::InspectorView", "%n textures selected", "1 texture selected", "3 textures selected"},
        {"texelforge::DocumentModel", "Delete %n Textures", "Delete 1 Texture", "Delete 3 Textures"},
        {"texelforge::DocumentModel", "Repair %n Texture Types", "Repair 1 Texture Type",
         "Repair 3 Texture Types"},
        {"texelforge::BrowserActions", "Remove Fullbright Pixels from %n Textures",
         "Remove Fullbright Pixels from 1 Texture", "Remove Fullbright Pixels from 3 Textures"},
        {"texelforge::ImportSheet", "Import %n Images", "Import 1 Image", "Import 3 Images"},
        {"texelforge::ImportSheet", "Import %n Textures", "Import 1 Texture", "Import 3 Textures"},
        {"texelforge::ImportSheet", "Skipped %n files that aren’t images.",
         "Skipped 1 file that isn’t an image.", "Skipped 3 files that aren’t images."},
        {"MapImport", "%n textures were added", "1 texture was added", "3 textures were added"},
        {"texelforge::ExportController", "%n textures could not be exported.",
         "1 texture could not be exported.", "3 textures could not be exported."},
        {"texelforge::ContactSheetController",
         "%n files with these names already exist. Do you want to replace them?",
         "1 file with this name already exists. Do you want to replace it?",
         "3 files with these names already exist. Do you want to replace them?"},
        {"SheetContent", "%n need attention", "1 needs attention", "3 need attention"},
        {"DropReader", "Drop %n Textures", "Drop 1 Texture", "Drop 3 Textures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Passing the count as the last argument picks the plural form and replaces %n with the
        // number.
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 1), QString::fromUtf8(c.one));
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 3), QString::fromUtf8(c.three));
        // English counts nothing in the plural too.
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 0),
                  QString::fromUtf8(c.three).replace(QLatin1Char('3'), QLatin1Char('0')));
    }
}

TEST(CountedTextsTests, TextsMadeOfTwoCountsReadRightForEach) {
    // The first count is textures and the second other lumps; a zero second count drops its
    // clause, and zero textures reads "No textures".
    EXPECT_EQ(MainWindow::subtitle(1, 0), QStringLiteral("1 texture"));
    EXPECT_EQ(MainWindow::subtitle(1, 1), QStringLiteral("1 texture, 1 other lump"));
    EXPECT_EQ(MainWindow::subtitle(2, 1), QStringLiteral("2 textures, 1 other lump"));
    EXPECT_EQ(MainWindow::subtitle(0, 1), QStringLiteral("No textures, 1 other lump"));
    using texelforgekit::TextureCategory;
    // The category name is counted too: 2 sky textures read "2 skies".
    EXPECT_EQ(texelforgekit::SheetContent::count(1, TextureCategory::liquid), QStringLiteral("1 liquid"));
    EXPECT_EQ(texelforgekit::SheetContent::count(2, TextureCategory::sky), QStringLiteral("2 skies"));
    // A fullbright finding for a single pixel, whose message must use the singular.
    radidu::Issue::Kind fullbright{radidu::Issue::Kind::FullbrightPixels{1}};
    EXPECT_EQ(texelforgekit::LumpDescription::message(fullbright),
              QStringLiteral("1 fullbright pixel will glow in the dark."));
}
