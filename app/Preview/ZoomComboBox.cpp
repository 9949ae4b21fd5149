/*
 * Turns the editable combo box into the preview's zoom field. A picked item goes through chosen()
 * and a typed text through apply(); both pass a scale to the controller and then show the
 * controller's own percentage, not the text that was entered. typed_ records a user edit, so
 * leaving the field applies it, and otherwise leaving only restores the shown value. Return and
 * Escape are taken only while the list is closed, and returnKeyboard() hands the focus back to the
 * panel once the current event is done.
 */
#include "Preview/ZoomComboBox.h"

#include "Preview/QuickLookController.h"
#include "Style/Beep.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace texelforge {

const std::vector<ZoomComboBox::Item>& ZoomComboBox::items() {
    // Built on the first call only, so the titles keep the translation and locale in force at that
    // moment.
    static const std::vector<Item> made = [] {
        //: Quick Look zoom: fit the texture to the canvas
        std::vector<Item> list{{QComboBox::tr("Fit"), std::nullopt}};
        // Item 0 is Fit with no scale, so each of these scales sits one index after its place in
        // this list.
        for (const double scale : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0})
            list.push_back({QuickLookController::percentText(scale), scale});
        return list;
    }();
    return made;
}

ZoomComboBox::ZoomComboBox(QuickLookController& controller, QWidget* parent)
    : QComboBox(parent), controller_(&controller) {
    setObjectName(QStringLiteral("zoomField"));
    setEditable(true);
    // Typed text is never added as an item, so the list stays equal to items() and chosen() can
    // index items() directly.
    setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, typing never jumps to an item's title.
    setCompleter(nullptr);
    for (const Item& item : items())
        addItem(item.title);
    // Ten items, all shown at once without scrolling.
    setMaxVisibleItems(static_cast<int>(items().size()));
    setCurrentIndex(-1);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    // The larger of the two sizes: with a 13-point widget font and a 9-point smallest readable
    // font, the digits are 12 points.
    digits.setPointSizeF(std::max(digits.pointSizeF(), font().pointSizeF() - 1));
    setFont(digits);
    lineEdit()->setAlignment(Qt::AlignRight);
    //: Quick Look: the zoom field's accessible name
    setAccessibleName(tr("Zoom"));
    setToolTip(tr("Zoom: choose a size or type a percentage (Ctrl+ / Ctrl−, Ctrl+0 to fit)"));
    // textEdited fires only for user edits, so the programmatic setText calls never set typed_.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::activated, this, &ZoomComboBox::chosen);
}

void ZoomComboBox::setShownText(const QString& text) {
    // While the field has focus the user may be typing, and a controller update must not overwrite
    // that.
    if (hasFocus()) return;
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

QString ZoomComboBox::currentPercent() const {
    if (!controller_) return lineEdit()->text();
    // An empty zoom means fitting, so the scale the fit produced is shown instead.
    return QuickLookController::percentText(controller_->zoom().value_or(controller_->effectiveScale()));
}

void ZoomComboBox::chosen(int index) {
    if (index < 0 || index >= static_cast<int>(items().size())) return;
    typed_ = false;
    // Item 0 carries no scale, which makes the controller fit.
    if (controller_) controller_->setZoom(items()[static_cast<std::size_t>(index)].scale);
    // No item stays chosen, so choosing the same one again still tells.
    setCurrentIndex(-1);
    // Shows the resulting percentage, so picking Fit shows the fitted size rather than the word.
    lineEdit()->setText(currentPercent());
    returnKeyboard();
}

std::optional<double> ZoomComboBox::parsePercent(const QString& text) {
    QString number = text.trimmed();
    // The sign is dropped wherever it stands, so "200 %", "%200" and "200" all read as 2.0.
    number.remove(QLatin1Char('%'));
    number = number.trimmed();
    bool read = false;
    // The user's locale is tried first and the C locale second, so a decimal comma and a decimal
    // point both work.
    double value = QLocale().toDouble(number, &read);
    // Zero and negative numbers are rejected here and fall through to nullopt.
    if (read && value > 0) return value / 100;
    value = QLocale::c().toDouble(number, &read);
    if (read && value > 0) return value / 100;
    return std::nullopt;
}

void ZoomComboBox::apply(const QString& text) {
    typed_ = false;
    const QString trimmed = text.trimmed();
    if (controller_) {
        // The translated title is matched case-insensitively, and the English word also works
        // under any translation.
        if (trimmed.compare(items().front().title, Qt::CaseInsensitive) == 0 ||
            trimmed.toLower() == QLatin1String("fit")) {
            controller_->setZoom(std::nullopt);
        } else if (const auto scale = parsePercent(trimmed)) {
            // Clamped to the controller's range: "100000" reads as 1000 and becomes maximumZoom.
            controller_->setZoom(std::clamp(*scale, QuickLookController::minimumZoom, QuickLookController::maximumZoom));
        } else {
            // An unreadable text changes nothing; the line below puts the current percentage back.
            Beep::sound();
        }
    }
    lineEdit()->setText(currentPercent());
}

void ZoomComboBox::returnKeyboard() {
    // Runs after the current key or activation event returns, so the combo box finishes its own
    // handling first.
    QTimer::singleShot(0, this, [this] {
        if (!controller_) return;
        // Inside the panel, the panel takes the keyboard; anywhere else the field only drops its
        // focus.
        if (QuickLookPanel* panel = controller_->panel(); panel && panel->isAncestorOf(this))
            panel->takeKeyboard();
        else if (hasFocus())
            clearFocus();
    });
}

// An editable combo box is its line edit's focus proxy: it receives the keys and the focus changes itself.

bool ZoomComboBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape belongs to the field while it is edited, not to the panel's shortcuts.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !view()->isVisible()) {
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void ZoomComboBox::keyPressEvent(QKeyEvent* event) {
    // The open list answers its own keys.
    if (!view()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            apply(lineEdit()->text());
            returnKeyboard();
            event->accept();
            return;
        case Qt::Key_Escape:
            // Puts the shown value back; the panel stays.
            typed_ = false;
            lineEdit()->setText(currentPercent());
            returnKeyboard();
            event->accept();
            return;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void ZoomComboBox::focusOutEvent(QFocusEvent* event) {
    // The list of choices opening takes the focus only for a while.
    if (event->reason() != Qt::PopupFocusReason) {
        if (typed_)
            apply(lineEdit()->text());
        else
            lineEdit()->setText(currentPercent());
    }
    QComboBox::focusOutEvent(event);
}

} // namespace texelforge
