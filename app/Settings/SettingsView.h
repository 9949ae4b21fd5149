#pragma once
// The settings window: its tabs, each a view of settings written as they change (no Apply button), in a
// tab widget 480 wide whose height follows the tab shown. The tabs' views are made with the window and
// start from what is stored. Main thread only; throws nothing.

#include <QWidget>

class QTabWidget;

namespace texelforge {

class UpdateController;

class SettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int tabWidth = 480;

    explicit SettingsView(UpdateController& updates, QWidget* parent = nullptr);

    QTabWidget& tabs() const { return *tabs_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addTab(const QString& title, const QString& symbol, QWidget* content);
    // Lets the window take the height of the tab shown, not of the tallest.
    void fitToCurrentTab();

    QTabWidget* tabs_;
};

} // namespace texelforge
