#pragma once
// The application's one set of menu commands: the actions every document window's menu bar shows, their
// keyboard shortcuts, and their enabled states, which follow the focused document window (the active one,
// the one whose dialog or menu is active, or the one the active preview panel shows). Actions that work on a
// document act on that window, read anew when chosen; without one they are disabled, and do nothing if
// reached anyway. Main thread only; throws nothing.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <set>
#include <vector>

class QAction;
class QMenu;

namespace texelforge {

class AppWindows;
class DocumentModel;
class DocumentWindows;
class FileMenuItems;
class MainWindow;
class TextureMenuItems;
class ViewMenuItems;

class AppCommands : public QObject {
    Q_OBJECT

public:
    struct File {
        QAction* newDocument;
        QAction* open;
        QAction* close;
        QAction* save;
        QAction* saveAs;
        QAction* revertToSaved;
        QAction* quit;
    };
    struct Edit {
        QAction* undo;
        QAction* redo;
        // Each acts on the focus widget of the focused document window (StandardEdit).
        QAction* cut;
        QAction* copy;
        QAction* paste;
        QAction* remove;
        QAction* selectAll;
        // Acts on the focused window's whole selection.
        QAction* duplicate;
        // Asks the focused window to focus its search field.
        QAction* find;
        QAction* settings;
    };
    // The manual's three pages and About, always enabled; Check for Updates… while the update controller
    // can check.
    struct Help {
        QAction* manual;
        QAction* releaseNotes;
        QAction* licenses;
        QAction* checkForUpdates;
        QAction* about;
    };

    AppCommands(DocumentWindows& windows, AppWindows& appWindows, QObject* parent = nullptr);
    ~AppCommands() override;

    const File& file() const { return file_; }
    const Edit& edit() const { return edit_; }
    const Help& help() const { return help_; }
    // File's new-document, import, export, map and print items.
    FileMenuItems& fileItems() const { return *fileItems_; }
    ViewMenuItems& viewItems() const { return *viewItems_; }
    TextureMenuItems& textureItems() const { return *textureItems_; }

    // Gives the window its menu bar: the application's menus over the shared actions.
    void installMenuBar(MainWindow& window);
    // Sets every title, check and enabled state for the focused document window. Eager, so that a
    // disabled item's shortcut does nothing: on a change of focus, of the focused model, of a setting or
    // of the update controller, and before a menu shows.
    void refresh();
    // The focused document window; null while none is.
    static MainWindow* focusedWindow();
    // The focused document window's model; null while none is, or once its window accepted its close.
    DocumentModel* focusedModel() const;

private:
    void makeFileActions();
    void makeEditActions();
    void makeDocumentEditActions();
    void makeStandardEditActions();
    void refreshStandardEditActions();
    void fillFileMenu(QMenu& menu);
    void openRecent(const std::filesystem::path& file);
    void fillEditMenu(QMenu& menu) const;
    void makeHelpActions();
    void fillHelpMenu(QMenu& menu) const;
    // Menus refresh before they show.
    void refreshOnShow(QMenu& menu);
    MainWindow* currentWindow() const;
    // Follows the focus to another document window: its undo stack and the state its items read.
    void focusMayHaveChanged();
    void watch(MainWindow* window);

    DocumentWindows& windows_;
    AppWindows& appWindows_;
    File file_{};
    Edit edit_{};
    Help help_{};
    FileMenuItems* fileItems_ = nullptr;
    ViewMenuItems* viewItems_ = nullptr;
    TextureMenuItems* textureItems_ = nullptr;
    // Windows that accepted their close but may still be the active window until they go.
    std::set<const MainWindow*> closed_;
    QPointer<MainWindow> watched_;
    std::vector<QMetaObject::Connection> watching_;
};

} // namespace texelforge
