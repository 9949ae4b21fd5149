#pragma once
// The preview's zoom field: an editable combo box that shows the magnification as a whole percentage,
// offers "Fit" and nine fixed magnifications, and takes a typed percentage (Return applies, Escape
// restores, leaving the field applies what was typed or puts the percentage back). The text shown is never
// replaced while the field is being edited. After a choice or Return/Escape the keyboard goes back to the
// panel. Main thread only; throws nothing.

#include <QComboBox>
#include <QPointer>

#include <optional>

namespace texelforge {

class QuickLookController;

class ZoomComboBox : public QComboBox {
    Q_OBJECT

public:
    struct Item {
        QString title;
        std::optional<double> scale;
    };
    // "Fit", then 25 % to 6,400 % in the current locale.
    static const std::vector<Item>& items();

    explicit ZoomComboBox(QuickLookController& controller, QWidget* parent = nullptr);

    // The text to show while the field is not being edited.
    void setShownText(const QString& text);
    // Reads a typed text: sets the zoom (or fit), or beeps; then shows the current percentage.
    void apply(const QString& text);
    // The number a typed percentage stands for, as a magnification before clamping; none when it reads
    // no positive number. "Fit" is not read here.
    static std::optional<double> parsePercent(const QString& text);
    bool isTyped() const { return typed_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void chosen(int index);
    void returnKeyboard();
    QString currentPercent() const;

    QPointer<QuickLookController> controller_;
    bool typed_ = false;
};

} // namespace texelforge
