/*
 * Exercises the per-item import form against real import sessions built from generated pictures.
 * It checks which rows each game shows, the size and dithering pickers, the name counter, and how
 * edits reach the session and schedule preview renders. Each test loads a session through the
 * fixture, builds an ItemDetail on the selected item's id, and then works the form's widgets.
 * Results are read back from the session's item options, so the tests depend on the form writing
 * straight into the session. Previews and source pictures arrive from background work, so tests
 * poll with qWaitFor rather than checking at once.
 */
#include "Import/ImportPreviewBox.h"
#include "Import/ImportSession.h"
#include "Import/ItemDetail.h"
#include "ImportFixtures.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace texelforge;
using radidu::DitherMethod;
using radidu::SizeMode;
using Row = ItemDetail::Row;

namespace {

// Holds the temporary folder for every picture a test writes; TearDown calls test::settle after
// each test, which runs before the folder member is destroyed.
struct ItemDetailTests : ::testing::Test {
    test::TempFolder temp;

    void TearDown() override { test::settle(); }

    // One generated picture: the defaults give a fully opaque 16 × 16 picture, and an alpha below
    // 255 is what makes Quake offer the transparency row.
    struct Picture {
        std::string file;
        int width = 16;
        int height = 16;
        int alpha = 255;
    };

    // Writes each picture as a solid (120, 80, 40) image with its alpha, loads all of them as file
    // sources into a new session for the game, and fails the test if loading does not finish;
    // fixedName is handed to load unchanged.
    std::shared_ptr<ImportSession> loaded(const std::string& game, const std::vector<Picture>& pictures,
                                          ImportSession::Purpose purpose = ImportSession::Purpose::add(),
                                          std::optional<std::string> fixedName = std::nullopt) {
        std::vector<ImportSource> sources;
        for (const auto& picture : pictures)
            sources.push_back(ImportSource::file(
                test::writePicture(temp / picture.file, test::picture(picture.width, picture.height,
                                                                      QColor(120, 80, 40), picture.alpha))));
        auto session = test::session(game, {}, purpose);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; the session is returned even if the wait failed.
        EXPECT_TRUE(test::waitFor(session->load(sources, std::move(fixedName))));
        return session;
    }

    // Precondition: the session has a selected item, because the optional index is dereferenced
    // without a check.
    static const ImportSession::Item& selected(const ImportSession& session) {
        return session.items()[*session.selectedIndex()];
    }

    // The pickers store enum values as item data, so tests choose entries by meaning rather than
    // position; findData gives -1 when no entry carries the value.
    static int indexOf(const QComboBox& picker, int value) { return picker.findData(value); }
};

} // namespace

TEST_F(ItemDetailTests, TheFormShowsTheRowsTheGameHas) {
    struct Case {
        const char* game;
        int alpha;
        std::optional<std::string> name;
        bool colors;
        bool transparency;
    };
    // Traced: Quake at alpha 100 shows both optional rows; the same picture fully opaque loses
    // transparency; a name starting with * loses it too; hexen2 shows neither; halflife shows only
    // transparency.
    const Case cases[] = {
        {"quake", 100, std::nullopt, true, true},
        {"quake", 255, std::nullopt, true, false},
        // A liquid has no see-through form.
        {"quake", 100, "*water", true, false},
        {"hexen2", 100, std::nullopt, false, false},
        {"halflife", 100, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        // Labels each failure, for example "quake alpha 100 *water".
        const std::string what =
            std::string(c.game) + " alpha " + std::to_string(c.alpha) + " " + c.name.value_or("");
        auto session = loaded(c.game, {{"glass.png", 16, 16, c.alpha}});
        ItemDetail detail(*session, selected(*session).id);
        // The name is set after the form exists, so the hidden transparency row must come from the
        // form following the session, not from its state at construction.
        if (c.name) session->setName(*c.name, selected(*session).id);
        for (const Row row : {Row::name, Row::size, Row::dithering, Row::strength})
            EXPECT_TRUE(detail.showsRow(row)) << what;
        EXPECT_EQ(detail.showsRow(Row::colors), c.colors) << what;
        EXPECT_EQ(detail.showsRow(Row::transparency), c.transparency) << what;
        if (c.transparency) {
            EXPECT_EQ(
                detail.transparencyToggle().toolTip(),
                QStringLiteral("Turns the texture into a transparent texture, e.g. for grates, fences or "
                               "foliage. Its name is changed to mark it as transparent."));
        }
    }
}

// For 100 pixels the nearest multiple of 16 is 96 (4 below, against 12 up to 112), and cropping
// also lands on 96, so both entries show 96 × 96.
TEST_F(ItemDetailTests, APictureNotAMultipleOfSixteenOffersScaleAndCropAt96AndKeepSizeRefused) {
    auto session = loaded("quake", {{"big.png", 100, 100}});
    ItemDetail detail(*session, selected(*session).id);
    QComboBox& sizes = detail.sizePicker();
    ASSERT_EQ(sizes.count(), 3);
    EXPECT_EQ(sizes.itemText(0), QStringLiteral("Scale to nearest multiple of 16 (96 × 96)"));
    EXPECT_EQ(sizes.itemText(1), QStringLiteral("Crop to multiple of 16 (96 × 96)"));
    EXPECT_EQ(sizes.itemText(2), QStringLiteral("Keep size (not a multiple of 16)"));
    EXPECT_EQ(detail.sourceCaption().text(), QStringLiteral("Original · 100 × 100"));
    // The size row shows no problem while a valid mode is chosen, even though the picture itself
    // does not fit.
    EXPECT_TRUE(detail.problem(Row::size).isHidden());

    // Keep size is still written into the options, but it marks the row, replaces the converted
    // caption and blocks import for the whole session.
    sizes.setCurrentIndex(indexOf(sizes, static_cast<int>(SizeMode::keepSize)));
    EXPECT_EQ(selected(*session).options.sizeMode, SizeMode::keepSize);
    EXPECT_FALSE(detail.problem(Row::size).isHidden());
    EXPECT_EQ(detail.problem(Row::size).text(),
              QStringLiteral("This image is not a multiple of 16; choose Scale or Crop."));
    EXPECT_EQ(detail.convertedCaption().text(), QStringLiteral("Size not valid"));
    EXPECT_FALSE(session->canImport());

    // A size that fits keeps it, and the converted caption counts the colours once rendered.
    auto fitting = loaded("quake", {{"tile.png", 32, 48}});
    ItemDetail fits(*fitting, selected(*fitting).id);
    // At 32 × 48 both sides are multiples of 16, so keep size lists the real size instead of a
    // warning.
    EXPECT_EQ(fits.sizePicker().itemText(2), QStringLiteral("Keep size (32 × 48)"));
    EXPECT_EQ(fits.convertedCaption().text(), QStringLiteral("Converted · 32 × 48"));
    // The colour count exists only after the background render, and the caption is expected to
    // pick it up once it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected(*fitting).previewColors.has_value(); }, 20000));
    EXPECT_EQ(fits.convertedCaption().text(),
              QStringLiteral("Converted · 32 × 48 · %1 colors").arg(*selected(*fitting).previewColors));
    EXPECT_FALSE(fits.convertedBox().showsSpinner());
    // The source picture is loaded separately from the preview, so it has its own wait before its
    // size is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fits.sourceBox().showsSpinner(); }, 20000));
    EXPECT_EQ(fits.sourceBox().image()->size(), QSize(32, 48));
    fits.resize(640, 600);
    test::saveScreenshot(fits, QStringLiteral("import-item-detail"));
}

TEST_F(ItemDetailTests, WithoutDitheringTheStrengthIsANoteAndItsValueComesBack) {
    auto session = loaded("quake", {{"a.png"}});
    ItemDetail detail(*session, selected(*session).id);
    // The slider works in thousandths: 300 becomes a strength of 0.3, shown as 30%.
    detail.strengthSlider().setValue(300);
    EXPECT_DOUBLE_EQ(selected(*session).options.ditherStrength, 0.3);
    EXPECT_EQ(detail.strengthValue().text(), QStringLiteral("30%"));
    EXPECT_TRUE(detail.showsStrengthSlider());

    QComboBox& dither = detail.ditherPicker();
    EXPECT_EQ(dither.itemText(0), QStringLiteral("None"));
    EXPECT_EQ(dither.itemText(1), QStringLiteral("Floyd–Steinberg"));
    EXPECT_EQ(dither.itemText(2), QStringLiteral("Ordered (Bayer 4×4)"));
    // With no dithering the slider is replaced by a note, but the stored strength is untouched;
    // switching back to Floyd–Steinberg shows 300 again.
    dither.setCurrentIndex(indexOf(dither, static_cast<int>(DitherMethod::none)));
    EXPECT_FALSE(detail.showsStrengthSlider());
    EXPECT_EQ(detail.strengthNote().text(), QStringLiteral("Only with dithering"));

    dither.setCurrentIndex(indexOf(dither, static_cast<int>(DitherMethod::floydSteinberg)));
    EXPECT_TRUE(detail.showsStrengthSlider());
    EXPECT_EQ(detail.strengthSlider().value(), 300);
    EXPECT_DOUBLE_EQ(selected(*session).options.ditherStrength, 0.3);
}

TEST_F(ItemDetailTests, TheNameCounterCountsCharactersAgainstTheGamesLimit) {
    auto session = loaded("quake", {{"a.png"}});
    ItemDetail detail(*session, selected(*session).id);
    // The name comes from the file a.png, so it has one character against Quake's limit of 15.
    EXPECT_EQ(detail.nameCounter().text(), QStringLiteral("1 / 15"));
    EXPECT_TRUE(detail.problem(Row::name).isHidden());

    QLineEdit& field = detail.nameField();
    EXPECT_TRUE(field.isEnabled());
    field.selectAll();
    // Typing replaces the selection; the 17-character name is stored even though it exceeds 15,
    // and the row shows the session's own nameProblem text.
    QTest::keyClicks(&field, QStringLiteral("seventeen_chars_x"));
    EXPECT_EQ(selected(*session).name, "seventeen_chars_x");
    EXPECT_EQ(detail.nameCounter().text(), QStringLiteral("17 / 15"));
    EXPECT_FALSE(detail.problem(Row::name).isHidden());
    EXPECT_EQ(detail.problem(Row::name).text(), *session->nameProblem(selected(*session)));

    // Characters, not code points or bytes: an accented letter made of two code points is one.
    field.setText(QStringLiteral("e\u0301t\u00e9"));
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to run the form's
    // edit handling.
    emit field.textEdited(field.text());
    EXPECT_EQ(detail.nameCounter().text(), QStringLiteral("3 / 15"));
}

TEST_F(ItemDetailTests, AReplacementKeepsTheTexturesNameWithoutAProblem) {
    // A replacement gets a fixed 25-character name: the field is disabled, and the length raises
    // no problem although it is over 15.
    auto session = loaded("quake", {{"a.png"}}, ImportSession::Purpose::replace(radidu::UUID()),
                          std::string("this_name_is_far_too_long"));
    ItemDetail detail(*session, selected(*session).id);
    EXPECT_FALSE(detail.nameField().isEnabled());
    EXPECT_EQ(detail.nameField().text(), QStringLiteral("this_name_is_far_too_long"));
    EXPECT_TRUE(detail.problem(Row::name).isHidden());
}

TEST_F(ItemDetailTests, QuickEditsCauseOneRenderOfTheLastState) {
    auto session = loaded("quake", {{"a.png", 32, 32}});
    ItemDetail detail(*session, selected(*session).id);
    // The spy is made before the first preview is seen, so that first render must count as exactly
    // one.
    QSignalSpy renders(&detail, &ItemDetail::previewRenderStarted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected(*session).preview.has_value(); }, 20000));
    EXPECT_EQ(renders.count(), 1);

    // Three moves within the delay must merge into a single render of the last value; waiting two
    // delays and settling then shows no third render.
    for (const int value : {100, 200, 900})
        detail.strengthSlider().setValue(value);
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders.count() == 2; }, 5000));
    QTest::qWait(2 * ItemDetail::previewDelayMilliseconds);
    test::settle();
    EXPECT_EQ(renders.count(), 2);
}

TEST_F(ItemDetailTests, APaneThatGoesRendersNothingMore) {
    auto session = loaded("quake", {{"a.png", 32, 32}});
    // Held in a unique_ptr so the form can be destroyed while its delayed render is still pending.
    auto detail = std::make_unique<ItemDetail>(*session, selected(*session).id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected(*session).preview.has_value(); }, 20000));
    QSignalSpy changes(session.get(), &ImportSession::itemsChanged);
    detail->strengthSlider().setValue(50);
    // The form goes before the delay ends, so its scheduled render must never store a preview.
    detail.reset();
    QTest::qWait(2 * ItemDetail::previewDelayMilliseconds);
    test::settle();
    // The edit itself, and no preview stored after it.
    EXPECT_EQ(changes.count(), 1);
}

// Run both with and without shared settings, editing the middle item of three.
TEST_F(ItemDetailTests, WithTheSameSettingsForAllADitheringChoiceGoesToEveryPicture) {
    for (const bool same : {true, false}) {
        auto session = loaded("quake", {{"a.png"}, {"b.png"}, {"c.png"}});
        session->setUseSameSettingsForAll(same);
        session->setSelectedID(session->items()[1].id);
        ItemDetail detail(*session, selected(*session).id);
        detail.strengthSlider().setValue(700);
        detail.ditherPicker().setCurrentIndex(
            indexOf(detail.ditherPicker(), static_cast<int>(DitherMethod::ordered)));
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& options = session->items()[i].options;
            // Only item 1 changes unless settings are shared; unchanged items keep the defaults of
            // Floyd–Steinberg at 0.5, while changed ones get ordered at 0.7.
            const bool changed = same || i == 1;
            EXPECT_EQ(options.dither, changed ? DitherMethod::ordered : DitherMethod::floydSteinberg)
                << same << i;
            EXPECT_DOUBLE_EQ(options.ditherStrength, changed ? 0.7 : 0.5) << same << i;
        }
    }
}

TEST_F(ItemDetailTests, AnotherItemIsReadAndRenderedAnew) {
    auto session = loaded("quake", {{"a.png", 16, 16}, {"b.png", 48, 32}});
    ItemDetail detail(*session, session->items()[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detail.sourceBox().showsSpinner(); }, 20000));
    EXPECT_EQ(detail.sourceBox().image()->size(), QSize(16, 16));

    session->setSelectedID(session->items()[1].id);
    // The caption changes at once, but the picture is read again, so the box must spin instead of
    // still showing the 16 × 16 picture.
    detail.setItemID(session->items()[1].id);
    EXPECT_EQ(detail.sourceCaption().text(), QStringLiteral("Original · 48 × 32"));
    // The first picture is not shown for the second.
    EXPECT_TRUE(detail.sourceBox().showsSpinner());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detail.sourceBox().showsSpinner(); }, 20000));
    EXPECT_EQ(detail.sourceBox().image()->size(), QSize(48, 32));
    // Once the second item's preview is stored, the converted box must have stopped spinning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->items()[1].preview.has_value(); }, 20000));
    EXPECT_FALSE(detail.convertedBox().showsSpinner());
}
