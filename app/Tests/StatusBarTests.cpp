/*
 * Tests how the status bar turns a model's state into its one line of text, and how that line is
 * shown. StatusBar::text builds the line from a Line of counts, byte size, gamma and an optional
 * note, writing numbers in the default locale; ScopedLocale sets that locale for each case and
 * puts the old one back afterwards. The model test changes the search, selection, gamma and note,
 * and reads the bar after each change. The last test lays the bar out in a narrow window and
 * checks that it wraps.
 */
#include "ModelFixtures.h"

#include "Views/StatusBar.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTest>

using namespace texelforge;
using test::mipmapped;

namespace {

// Numbers read as in `locale` for the length of a test.
struct ScopedLocale {
    // Built before the constructor body runs, so it holds the default locale in force beforehand,
    // which the destructor puts back.
    QLocale saved;
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(saved); }
};

using StatusBarTest = test::ModelTest;

} // namespace

TEST(StatusBarTests, TheLineReadsCountsSizeGammaAndNoteInTheLocale) {
    const QString note = QStringLiteral("4 textures converted to this WAD’s colors");
    struct Case {
        QLocale locale;
        StatusBar::Line line;
        const char* expected;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Gamma is left out only at exactly 1.0: 0.999 still shows, rounded to two places as 1.00. A
    // note follows the gamma, or the size when gamma is 1.0. In German the same numbers read 1,2
    // and 0,80.
    for (const auto& c : std::vector<Case>{
             {english, {12, 0, 1'200'000, 1.0, std::nullopt}, "12 items · 1.2 MB"},
             {english, {12, 3, 1'200'000, 1.0, std::nullopt}, "3 of 12 selected · 1.2 MB"},
             {english, {12, 3, 1'200'000, 0.8, std::nullopt}, "3 of 12 selected · 1.2 MB · Gamma 0.80"},
             {english, {12, 0, 1'200'000, 0.999, std::nullopt}, "12 items · 1.2 MB · Gamma 1.00"},
             {english,
              {12, 0, 1'200'000, 1.8, note},
              "12 items · 1.2 MB · Gamma 1.80 · 4 textures converted to this WAD’s colors"},
             {english,
              {12, 0, 1'200'000, 1.0, note},
              "12 items · 1.2 MB · 4 textures converted to this WAD’s colors"},
             {german, {12, 0, 1'200'000, 0.8, std::nullopt}, "12 items · 1,2 MB · Gamma 0,80"},
         }) {
        ScopedLocale scoped(c.locale);
        EXPECT_EQ(StatusBar::text(c.line), QString::fromUtf8(c.expected));
    }
}

TEST_F(StatusBarTest, TheStatusBarFollowsTheModelAndSizesTheWholeWAD) {
    ScopedLocale scoped(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<radidu::Lump> lumps;
    for (int i = 0; i < 12; ++i)
        lumps.push_back(mipmapped("wall" + std::to_string(i), 64));
    auto shown = model(lumps);
    shown->refreshDerived(false);
    StatusBar bar(*shown);
    // The expected size is the format's file size of the whole container, written as a byte count.
    const QString size =
        texelforgekit::LumpDescription::byteCount(shown->format().fileSize(shown->container()));
    EXPECT_EQ(bar.text(), QStringLiteral("12 items · ") + size);

    // A search narrows what is shown; the size stays that of the whole WAD.
    shown->setSearchText(QStringLiteral("wall1"));
    // wall1, wall10 and wall11 match the search, so 3 of the 12 show, while the size is unchanged.
    EXPECT_EQ(bar.text(), QStringLiteral("3 items · ") + size);
    shown->setSelection({shown->visibleLumps()[0].id()});
    EXPECT_EQ(bar.text(), QStringLiteral("1 of 3 selected · ") + size);
    shown->setViewGamma(0.8);
    shown->setConversionNote(QStringLiteral("2 textures converted to this WAD’s colors"));
    EXPECT_EQ(bar.text(), QStringLiteral("1 of 3 selected · ") + size +
                              QStringLiteral(" · Gamma 0.80 · 2 textures converted to this WAD’s colors"));
    shown->setViewGamma(1.0);
    shown->setConversionNote(std::nullopt);
    // With gamma back at 1.0, no note and no selection, the line returns to its plain count and
    // size.
    shown->setSelection({});
    EXPECT_EQ(bar.text(), QStringLiteral("3 items · ") + size);
}

TEST_F(StatusBarTest, InANarrowWindowTheLineWrapsRatherThanLosingItsEnds) {
    auto shown = model({mipmapped("wall", 64)});
    shown->setViewGamma(0.8);
    shown->setConversionNote(QStringLiteral("1 texture converted to this WAD’s colors"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new StatusBar(*shown);
    layout->addWidget(bar);
    layout->addStretch(1);
    window.resize(160, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    auto* line = bar->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), bar->text());
    // Narrower than the text: more lines, each shown whole.
    EXPECT_GT(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
    // The label's height is at least what its text needs at its width, so no wrapped line is cut
    // off. Being taller than two text lines shows that it did wrap.
    EXPECT_LE(line->heightForWidth(line->width()), line->height());
    EXPECT_GT(line->height(), 2 * QFontMetrics(line->font()).height());
}
