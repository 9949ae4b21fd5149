#pragma once
// The General tab of the settings window: the game new WADs are made for. The choice is written to
// "defaultGame" at once, and the tab follows the setting when it changes elsewhere. Windows already open
// keep their game; only WADs made afterwards follow it. Main thread only; throws nothing.

#include <QWidget>

class QComboBox;

namespace texelforge {

class GeneralSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit GeneralSettingsView(QWidget* parent = nullptr);

    QComboBox& gamePicker() const { return *gamePicker_; }

private:
    // Selects the game AppSettings::defaultGame() gives.
    void showStoredGame();

    QComboBox* gamePicker_;
};

} // namespace texelforge
