#pragma once
// The Maps tab of the settings window: the game folder in which the WADs maps list are searched
// ("mapsGameFolder"), the level editor that opens map sources ("mapEditor", absent for the automatic
// choice) and a button that forgets the WADs located by asking ("listedWADLocations"). Every change is
// written at once. The editor picker's "Choose…" asks for an application and never stays selected: a
// cancelled question selects the previous choice again, which is written like any other change. Main thread
// only; throws nothing.

#include <QWidget>

#include <filesystem>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace texelforge {

class MapSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit MapSettingsView(QWidget* parent = nullptr);

    QLabel& folderName() const { return *folderName_; }
    QPushButton& chooseFolderButton() const { return *chooseFolder_; }
    QPushButton& clearFolderButton() const { return *clearFolder_; }
    QComboBox& editorPicker() const { return *editorPicker_; }
    QPushButton& forgetButton() const { return *forget_; }

    // The picker's first item: "Automatic (%1)" with the desktop's level editor, or "Automatic (ask)".
    static QString automaticTitle();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class ItemKind { automatic, app, choose };

    void chooseFolder();
    void setGameFolder(std::optional<std::filesystem::path> folder);
    void showGameFolder();
    // Fills the picker for the editor choice, selecting it, without telling anyone.
    void showEditor();
    void editorPicked(int index);

    std::optional<std::filesystem::path> gameFolder_;
    // None: automatic.
    std::optional<std::filesystem::path> editor_;
    QLabel* folderName_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QPushButton* clearFolder_ = nullptr;
    QComboBox* editorPicker_ = nullptr;
    QPushButton* forget_ = nullptr;
};

} // namespace texelforge
