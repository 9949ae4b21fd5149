#pragma once
// The application's one set of menu commands: the actions every document window's menu bar shows, their
// keyboard shortcuts, and their enabled states, which follow the focused document window (the active one,
// or the one whose dialog or menu is active). Actions that work on a document act on that window, read anew
// when chosen; without one they are disabled, and do nothing if reached anyway. Main thread only; throws
// nothing.

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <vector>

class QAction;
class QMenu;

namespace texelforge {

class AppWindows;
class DocumentWindows;
class MainWindow;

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
        QAction* settings;
    };
    // The manual's three pages and About; always enabled.
    struct Help {
        QAction* manual;
        QAction* releaseNotes;
        QAction* licenses;
        QAction* about;
    };

    AppCommands(DocumentWindows& windows, AppWindows& appWindows, QObject* parent = nullptr);
    ~AppCommands() override;

    const File& file() const { return file_; }
    const Edit& edit() const { return edit_; }
    const Help& help() const { return help_; }

    // Gives the window its menu bar: the application's menus over the shared actions.
    void installMenuBar(MainWindow& window);
    // Enables each action for the focused document window.
    void refresh();
    // The focused document window; null while none is.
    static MainWindow* focusedWindow();

private:
    void makeFileActions();
    void makeEditActions();
    void makeStandardEditActions();
    void refreshStandardEditActions();
    void fillFileMenu(QMenu& menu);
    void openRecent(const std::filesystem::path& file);
    void fillEditMenu(QMenu& menu) const;
    void makeHelpActions();
    void fillHelpMenu(QMenu& menu) const;
    // Follows the focus to another document window: its undo stack and the state its items read.
    void focusMayHaveChanged();
    void watch(MainWindow* window);

    DocumentWindows& windows_;
    AppWindows& appWindows_;
    File file_{};
    Edit edit_{};
    Help help_{};
    QPointer<MainWindow> watched_;
    std::vector<QMetaObject::Connection> watching_;
};

} // namespace texelforge
