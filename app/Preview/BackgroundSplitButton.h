#pragma once
// The preview's Background button: two joined tool buttons, a checkable one that turns the background on
// and off (icon and title, or the icon alone when compact) and a chevron that opens the Background
// popover. Neither takes the keyboard focus. Main thread only; throws nothing.

#include <QWidget>

#include <optional>

class QToolButton;

namespace texelforge {

class BackgroundSplitButton : public QWidget {
    Q_OBJECT

public:
    BackgroundSplitButton(const QString& title, const QString& symbol, const QString& settingsTip,
                          QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const;
    void setCompact(bool compact);
    bool isCompact() const { return compact_.value_or(false); }
    // The first segment's width for a form: base + the title's width and 5 (none when compact) + 15.
    int toggleWidth(bool compact) const;

    QToolButton& toggleButton() const { return *toggle_; }
    QToolButton& settingsButton() const { return *settings_; }

signals:
    void toggled();
    void settingsClicked();

private:
    QString title_;
    QString symbol_;
    QToolButton* toggle_;
    QToolButton* settings_;
    std::optional<bool> compact_;
};

} // namespace texelforge
