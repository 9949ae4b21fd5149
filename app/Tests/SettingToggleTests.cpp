/*
 * Tests two widgets by driving them as a user would: a settings checkbox whose title is also its
 * accessible name, and a tooltip area laid over part of a slider. The CoveredSlider fixture builds
 * one window holding both, raises the area above the slider and waits until the window is exposed
 * before any test sends events. toolTipAt hides any visible tip first, so each query reads a
 * freshly shown one. The tests require that the raised area still lets presses and drags through
 * to the slider, and that its text replaces the slider's tip only inside its own rectangle and
 * only while the area is shown.
 */
#include "TestSupport.h"

#include "Views/SettingToggle.h"
#include "Views/ToolTipArea.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace texelforge;

TEST(SettingToggleTests, SwitchingWritesItsBindingAtOnceAndItIsReadByItsTitle) {
    SettingToggle toggle(QStringLiteral("Include beta versions"));
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Include beta versions"));
    bool bound = false;
    QObject::connect(&toggle, &QCheckBox::toggled, [&bound](bool on) { bound = on; });
    toggle.show();
    // The click lands 8 pixels in from the left at half height, on the box end of the toggle, so
    // that toggled fires and the lambda records true.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(8, toggle.height() / 2));
    EXPECT_TRUE(bound);
    toggle.setTitle(QStringLiteral("Other"));
    // The accessible name must follow setTitle, not keep the name given at construction.
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Other"));
}

namespace {

// A slider under an area over its left half, each with a tooltip of its own.
struct CoveredSlider {
    QWidget window;
    QSlider* slider;
    ToolTipArea* area;

    CoveredSlider() {
        window.resize(240, 60);
        slider = new QSlider(Qt::Horizontal, &window);
        slider->setGeometry(20, 15, 200, 30);
        slider->setRange(0, 100);
        slider->setToolTip(QStringLiteral("the slider's own"));
        area = new ToolTipArea(*slider, &window);
        area->setGeometry(20, 15, 100, 30);
        area->setText(QStringLiteral("Opacity"));
        // The area spans slider x 0..100 of the slider's 0..200, the left half; raise stacks it
        // above the slider so that it receives help events there.
        area->raise();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~CoveredSlider() { QToolTip::hideText(); }

    // The tooltip the slider shows for a pointer resting at `point` (slider coordinates).
    QString toolTipAt(QPoint point) const {
        QToolTip::hideText();
        // The position is in slider coordinates; the global position is derived from it so the tip
        // is placed where a resting pointer would be.
        QHelpEvent help(QEvent::ToolTip, point, slider->mapToGlobal(point));
        QApplication::sendEvent(slider, &help);
        // An empty string means no tip was shown for that point.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

} // namespace

TEST(ToolTipAreaTests, DragsReachTheControlBeneath) {
    CoveredSlider covered;
    // Through the window, as the pointer would: the area is where the press lands.
    QWindow* window = covered.window.windowHandle();
    const QPoint start(covered.area->geometry().left() + 4, covered.area->geometry().center().y());
    // The press point is 4 pixels inside the raised area, yet childAt must still report the
    // slider, so the area has to let mouse hits pass through it.
    ASSERT_EQ(covered.window.childAt(start), covered.slider);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start + QPoint(150, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(150, 0));
    // A 150-pixel drag to the right from near the slider's left end must move its 0..100 value off
    // zero.
    EXPECT_GT(covered.slider->value(), 0);
}

TEST(ToolTipAreaTests, ShowsItsTextOverItsRectangleAndTheNewTextWhenItChanges) {
    CoveredSlider covered;
    EXPECT_EQ(covered.toolTipAt(QPoint(30, 15)), QStringLiteral("Opacity"));
    covered.area->setText(QStringLiteral("Opacity 40%"));
    // No new help event is sent: setText must update the tip already on screen.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Opacity 40%"));
    // Beyond the area, the slider's own.
    EXPECT_EQ(covered.toolTipAt(QPoint(170, 15)), QStringLiteral("the slider's own"));
    covered.area->hide();
    // Point (30, 15) lies inside the area, yet once the area is hidden the slider's own tip shows
    // there.
    EXPECT_EQ(covered.toolTipAt(QPoint(30, 15)), QStringLiteral("the slider's own"));
}
