/*
 * Tests for the gamma controls. GammaSlider turns a slider position into a gamma from 1.00 down to
 * 0.50, snapped to multiples of 0.05, clamps any gamma it is given and formats its label in the
 * widget's locale. SliderWithSuns draws an optional mark with a tooltip, SliderColumn dims its
 * value and slider, and MakesWindowKey activates its window on a later event-loop turn before
 * running its action. The keyboard tests open the toolbar popover and the contact-sheet dialog the
 * way a user does and check each key's step. The helper `written` drives the slider and reads the
 * last gammaEdited signal, and `clickKnob` finds the handle through the style.
 */
#include "ContactSheet/ContactSheetSheet.h"
#include "ContactSheetFixtures.h"
#include "UserInput.h"
#include "Views/GammaSlider.h"
#include "Views/MakesWindowKey.h"
#include "Views/SliderColumn.h"
#include "Views/SliderWithSuns.h"
#include "Views/SymbolView.h"
#include "Views/WADGammaButton.h"
#include "Views/WADGammaPopover.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace texelforge;

namespace {

// What moving the slider to a position writes.
double written(GammaSlider& slider, double position) {
    // The spy exists before either setValue call, and back() is the emission from the final,
    // target step.
    QSignalSpy spy(&slider, &GammaSlider::gammaEdited);
    SliderWithSuns& row = slider.row();
    // From the other end first, so that the slider moves.
    row.slider().setValue(position > 0.25 ? 0 : SliderWithSuns::steps);
    row.slider().setValue(row.stepFor(position));
    EXPECT_FALSE(spy.isEmpty());
    // NaN when nothing was emitted, so the caller's equality check fails as well instead of
    // passing on a default value.
    return spy.isEmpty() ? std::nan("") : spy.back().front().toDouble();
}

double opacity(QWidget& widget) {
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    // A widget with no enabled opacity effect counts as fully opaque, so an undimmed widget reads
    // 1.0 whether its effect was removed or only disabled.
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

// Clicks the slider's knob, which gives it the focus and leaves its value as it is.
void clickKnob(QSlider& slider) {
    // Fills the option the way QSlider fills it for itself, so subControlRect returns the handle's
    // real rectangle in the current style. A click elsewhere on the groove could move the value.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    // The appearance is inverted when exactly one of the two holds: inverted appearance or a
    // right-to-left layout.
    option.upsideDown = slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft);
    option.direction = Qt::LeftToRight;
    option.state |= QStyle::State_Horizontal;
    const QRect knob =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    test::click(slider, knob.center());
}

// The window's gamma popover and the contact-sheet dialog, opened on a gamma as a person opens them.
struct GammaKeysTest : test::ContactSheetTest {
    // The parent of the contact-sheet dialogs. It is shown at 900 by 700 so that a dialog opens
    // over a visible window and can become active.
    QWidget host;

    void SetUp() override {
        test::ContactSheetTest::SetUp();
        host.resize(900, 700);
        host.show();
    }
};

} // namespace

// Position 0.024 is under half a 0.05 step and stays at 1.0. 0.025 is exactly half a step and
// rounds away from zero to 0.95. 0.126 gives 1 − 0.126 = 0.874, whose nearest multiple is 0.85.
TEST(GammaSliderTests, PositionsWriteSnappedGammasWithHalvesAwayFromZeroAndExactEnds) {
    GammaSlider slider(1.0, true, true);
    const struct {
        double position;
        double gamma;
    } cases[] = {{0, 1.0}, {0.024, 1.0}, {0.025, 0.95}, {0.126, 0.85}, {0.5, 0.5}};
    for (const auto& [position, gamma] : cases) {
        SCOPED_TRACE(position);
        EXPECT_DOUBLE_EQ(GammaSlider::gammaAt(position), gamma);
        EXPECT_DOUBLE_EQ(written(slider, position), gamma);
        // The knob shows what was written.
        EXPECT_EQ(slider.row().slider().value(), slider.row().stepFor(1 - gamma));
    }
    // The ends are exact: other views compare with 1.0 itself.
    EXPECT_EQ(written(slider, 0), 1.0);
    EXPECT_EQ(written(slider, 0.5), 0.5);
}

// 0.73 sits between two multiples of 0.05 and is kept as "0.73" at step stepFor(0.27). NaN, +inf
// and 1.7 fall back to 1.00 at step 0, and 0.2 and −inf clamp to 0.50 at step 1000. The locale is
// fixed to US English so the decimal separator is a point.
TEST(GammaSliderTests, AGivenGammaIsShownUnsnappedAndHeldToItsRange) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    GammaSlider slider(0.73, true, true);
    EXPECT_EQ(slider.row().slider().value(), slider.row().stepFor(0.27));
    EXPECT_EQ(slider.valueLabel()->text(), "0.73");
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const struct {
        double gamma;
        int step;
        const char* text;
    } cases[] = {
        {nan, 0, "1.00"}, {inf, 0, "1.00"}, {1.7, 0, "1.00"}, {0.2, 1000, "0.50"}, {-inf, 1000, "0.50"}};
    for (const auto& [gamma, step, text] : cases) {
        SCOPED_TRACE(gamma);
        slider.setGamma(gamma);
        EXPECT_EQ(slider.row().slider().value(), step);
        EXPECT_EQ(slider.valueLabel()->text(), text);
    }
    QLocale::setDefault(QLocale::system());
}

TEST(GammaSliderTests, TheValueLabelFollowsTheLocaleAndIsAbsentWithoutShowsValue) {
    // The slider takes the default locale at construction, so restoring the default right away
    // still leaves this one showing "0,90". setLocale afterwards reformats both the label and the
    // accessible description.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    GammaSlider german(0.9, true, true);
    QLocale::setDefault(QLocale::system());
    QLabel* label = german.findChild<QLabel*>("gammaValue");
    ASSERT_EQ(label, german.valueLabel());
    EXPECT_EQ(label->text(), "0,90");
    EXPECT_EQ(label->width(), SliderWithSuns::valueLabelWidth);
    EXPECT_EQ(german.accessibleDescription(), "0,90");
    german.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(label->text(), "0.90");
    EXPECT_EQ(german.accessibleDescription(), "0.90");

    // With false as the second argument no value label is made, not even as a hidden child.
    GammaSlider bare(0.9, false, true);
    EXPECT_EQ(bare.valueLabel(), nullptr);
    EXPECT_EQ(bare.findChild<QLabel*>("gammaValue"), nullptr);
    // The row starts with the dim sun.
    auto* first = qobject_cast<SymbolView*>(bare.row().layout()->itemAt(0)->widget());
    ASSERT_NE(first, nullptr);
    // Without a label, the dim sun is the first thing in the row's layout.
    EXPECT_EQ(first->name(), "sun.min");
}

// The third constructor argument picks the tooltip that relates the value to the game's own
// brightness setting.
TEST(GammaSliderTests, TheTooltipTellsWhetherTheGameSettingIsOnTheSameScale) {
    EXPECT_EQ(
        GammaSlider(1.0, false, true).toolTip(),
        "Gamma, as the game’s brightness setting calls it: 1.00 shows the real colors, lower values are "
        "brighter");
    EXPECT_EQ(GammaSlider(1.0, false, false).toolTip(),
              "Gamma: 1.00 shows the real colors, lower values are brighter");
}

// Arguments: value 0.3, range 0 to 1, accessible name, mark tooltip, mark at 0.5 and the two sun
// symbols.
TEST(GammaSliderTests, AMarkDrawsItsTickAlongTheTrackWithATooltipAreaAndNoMarkDrawsNothing) {
    SliderWithSuns marked(0.3, 0, 1, "Light", nullptr, QString("Game default"), 0.5,
                          {QStringLiteral("sun.min"), QStringLiteral("sun.max")});
    marked.resize(240, marked.sizeHint().height());
    marked.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marked));
    const QRect track = marked.slider().geometry();
    ASSERT_TRUE(marked.tickRect());
    // The tick sits 10 pixels in from each end of the track. For example, a track at left 50 and
    // 120 wide puts it at 50 + 100 × 0.5 + 10 = 110.
    EXPECT_DOUBLE_EQ(marked.tickRect()->center().x(), track.left() + (track.width() - 20) * 0.5 + 10);
    EXPECT_EQ(marked.tickRect()->size(), QSizeF(1, 5));
    ASSERT_NE(marked.markArea(), nullptr);
    EXPECT_EQ(marked.markArea()->toolTip(), "Game default");
    EXPECT_EQ(marked.markArea()->size(), QSize(14, 12));
    EXPECT_NEAR(marked.markArea()->geometry().center().x(), marked.tickRect()->center().x(), 1);
    EXPECT_TRUE(marked.rect().contains(marked.markArea()->geometry())) << "the area is not cut off";
    EXPECT_EQ(marked.slider().minimumWidth(), 70);
    EXPECT_EQ(marked.slider().maximumWidth(), 130);

    // std::nullopt for the mark text means no tick and no markArea child. The name still becomes
    // the slider's accessible name.
    SliderWithSuns plain(0.3, 0, 1, "Opacity", nullptr, std::nullopt, 0.5,
                         {QStringLiteral("sun.min"), QStringLiteral("sun.max")});
    EXPECT_FALSE(plain.tickRect());
    EXPECT_EQ(plain.markArea(), nullptr);
    EXPECT_EQ(plain.findChild<QWidget*>("markArea"), nullptr);
    EXPECT_EQ(plain.slider().accessibleName(), "Opacity");
}

TEST(GammaSliderTests, ADimmedColumnFadesTheValueAndTheSliderButNotTheNameAndTheSliderStillResponds) {
    auto* slider = new GammaSlider(1.0, false, true);
    // The column takes the labels and the slider as its children, and true starts it dimmed, as
    // the opacity checks show.
    SliderColumn column(true, new QLabel("Gamma"), new QLabel("1.00"), slider);
    // 178 wide for a short name and value, and never wider than that in a layout.
    EXPECT_EQ(column.sizeHint().width(), SliderColumn::maximumColumnWidth);
    EXPECT_EQ(column.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_DOUBLE_EQ(opacity(column.value()), SliderColumn::dimming);
    EXPECT_DOUBLE_EQ(opacity(column.slider()), SliderColumn::dimming);
    EXPECT_DOUBLE_EQ(opacity(column.name()), 1.0);
    EXPECT_TRUE(column.slider().isEnabled());
    QSignalSpy edited(slider, &GammaSlider::gammaEdited);
    // Dimming is only visual: moving from step 0 to `steps` still emits gammaEdited exactly once.
    slider->row().slider().setValue(SliderWithSuns::steps);
    EXPECT_EQ(edited.size(), 1);

    column.setDimmed(false);
    EXPECT_DOUBLE_EQ(opacity(column.value()), 1.0);
    EXPECT_DOUBLE_EQ(opacity(column.slider()), 1.0);
}

// The action must not run inside the constructor. It runs on a later event-loop turn, after the
// window has become active, and only once.
TEST(GammaSliderTests, MakesWindowKeyActivatesItsWindowOnTheNextTurnThenCallsItsActionOnce) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int calls = 0;
    QWidget* activeAtCall = nullptr;
    new MakesWindowKey(
        [&] {
            ++calls;
            activeAtCall = QApplication::activeWindow();
        },
        &window);
    EXPECT_EQ(calls, 0) << "not during the current pass";
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }));
    // Gives a second call time to arrive, if there were one, before the count is checked.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(activeAtCall, &window);

    // Without a window nothing happens; placed in one later, it acts then.
    int later = 0;
    // With no parent there is no window to activate, so the action waits until setParent places
    // the object in one.
    auto* loose = new MakesWindowKey([&] { ++later; });
    QTest::qWait(20);
    EXPECT_EQ(later, 0);
    loose->setParent(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later == 1; }));
}

TEST_F(GammaKeysTest, EachKeyMovesTheGammaOneStepItsWayFromAnyValueInBothWindows) {
    // Right, Up and Page Up brighten (the slider runs from 1.00 to 0.50); each step ends on a multiple of
    // 0.05, the nearest one that way from a value between them.
    const struct {
        // 0.73 and 0.725 lie between 0.70 and 0.75, so one step brightens them to 0.70 and darkens
        // them to 0.75. At the ends, darker from 1.00 and brighter from 0.50 stay put.
        double start;
        double brighter;
        double darker;
    } starts[] = {{1.0, 0.95, 1.0},  {0.95, 0.9, 1.0},   {0.75, 0.7, 0.8},
                  {0.73, 0.7, 0.75}, {0.725, 0.7, 0.75}, {0.5, 0.5, 0.55}};
    // Home goes to 1.00, the real colors, and End to 0.50, the brightest.
    enum class Way { brighter, darker, real, brightest };
    const struct {
        Qt::Key key;
        Way way;
    } keys[] = {{Qt::Key_Right, Way::brighter}, {Qt::Key_Up, Way::brighter},  {Qt::Key_PageUp, Way::brighter},
                {Qt::Key_Left, Way::darker},    {Qt::Key_Down, Way::darker},  {Qt::Key_PageDown, Way::darker},
                {Qt::Key_Home, Way::real},      {Qt::Key_End, Way::brightest}};

    auto model = window(walls(4));
    WADGammaButton button(*model);
    ASSERT_TRUE(test::showActive(button));
    for (const auto& start : starts) {
        for (const auto& [key, way] : keys) {
            SCOPED_TRACE(testing::Message()
                         << start.start << " key " << QKeySequence(key).toString().toStdString());
            const double expected = way == Way::brighter ? start.brighter
                                    : way == Way::darker ? start.darker
                                    : way == Way::real   ? 1.0
                                                         : 0.5;
            // The toolbar's popover.
            model->setViewGamma(start.start);
            // Each pass opens a fresh popover, because the previous one was closed with Escape and
            // its destruction awaited.
            test::click(button);
            ASSERT_NE(button.popover(), nullptr);
            QPointer<WADGammaPopover> popover = button.popover();
            // The click gives the slider keyboard focus so the key goes to it, and the check after
            // it confirms the click itself leaves the gamma alone.
            clickKnob(popover->slider().row().slider());
            EXPECT_EQ(model->viewGamma(), start.start) << "a click on the knob moves nothing";
            test::press(key);
            EXPECT_DOUBLE_EQ(model->viewGamma(), expected) << "popover";
            test::press(Qt::Key_Escape);
            // The QPointer turns null once the popover is deleted, so the next pass cannot reach a
            // stale one.
            ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }));

            // The contact sheet's dialog, on a gamma of the document's own.
            ContactSheetController::saveGamma(ContactSheetController::GammaChoice::fixed(start.start), *model,
                                              false);
            // The fixed gamma is saved before the dialog is made so its slider starts at
            // start.start. WA_DeleteOnClose makes Escape destroy the dialog, which nulls the
            // QPointer.
            QPointer<ContactSheetSheet> sheet = new ContactSheetSheet(
                *model, ContactSheetRequest{radidu::UUID(), std::nullopt, false}, &host);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
            clickKnob(sheet->gammaSlider().row().slider());
            test::press(key);
            // paperGamma holds a variant, and get_if gives null unless it holds a plain number,
            // which the assertion then catches.
            const double* chosen = std::get_if<double>(&sheet->paperGamma().value);
            ASSERT_NE(chosen, nullptr);
            EXPECT_DOUBLE_EQ(*chosen, expected) << "dialog";
            test::press(Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
        }
    }
}

TEST_F(GammaKeysTest, ThePopoverOpenedFromItsButtonTakesTheArrowsAtOnce) {
    auto model = window(walls(4));
    WADGammaButton button(*model);
    ASSERT_TRUE(test::showActive(button));
    test::click(button);
    QPointer<WADGammaPopover> popover = button.popover();
    ASSERT_NE(popover, nullptr);
    // Waiting until the popover is the active popup makes sure the keys reach it and not the
    // button, with no click on the knob first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popover; }));
    test::press(Qt::Key_Right);
    test::press(Qt::Key_Right);
    test::press(Qt::Key_Left);
    // Two steps brighter and one back end on 0.95.
    EXPECT_DOUBLE_EQ(model->viewGamma(), 0.95);
    test::press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }));
}
