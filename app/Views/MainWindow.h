#pragma once
// The window of one document: it owns the document's model, lays out the sidebar, the detail column and
// the inspector in a splitter under a toolbar with the search field, shows the file name, the edited mark
// and the texture counts in its title, and drives the model through the window's life: undo stack, file,
// registration, the content handed to a new window, the first validation, the checks when the application
// becomes active, and the "groupAnimations" setting. Whether it may close is the document machinery's
// question. Main thread only; throws nothing.

#include "Document/WADDocument.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUndoStack>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace texelforge {

class DetailColumn;
class DocumentModel;
class OpenDocuments;
class WindowPresenter;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    struct ColumnWidths {
        int minimum;
        int ideal;
        int maximum;
    };
    static constexpr QSize defaultSize{1240, 820};
    static constexpr QSize minimumContentSize{760, 440};
    static constexpr ColumnWidths sidebarWidths{180, 220, 320};
    static constexpr ColumnWidths inspectorWidths{240, 280, 420};

    // The splitter's columns, in order.
    enum Column { sidebarColumn = 0, detailColumn = 1, inspectorColumn = 2 };

    MainWindow(std::shared_ptr<WADDocument> document, std::optional<std::filesystem::path> fileURL,
               OpenDocuments& openDocuments, QWidget* parent = nullptr);
    ~MainWindow() override;

    DocumentModel& model() const { return *model_; }
    // The registry of the open windows' models; null once the application has gone.
    OpenDocuments* openDocuments() const;
    const std::shared_ptr<WADDocument>& document() const { return document_; }
    const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
    // The document was saved for the first time, or under another name, or moved.
    void setFileURL(std::optional<std::filesystem::path> url);
    // The window's undo stack, made at its first show; null before.
    QUndoStack* undoStack() const { return undoStack_; }

    // What an untitled window is called ("Untitled", "Untitled 2", …), given by the document machinery.
    const QString& untitledName() const { return untitledName_; }
    void setUntitledName(QString name);
    // The file's name, or the untitled name.
    QString displayName() const;
    // The texture counts shown after the name.
    QString subtitle() const;
    static QString subtitle(std::int64_t textures, std::int64_t otherLumps);

    // With a file: the content differs from what was last read or saved. Untitled: the undo stack has
    // left its clean state (an untouched new window has nothing to lose).
    bool hasUnsavedChanges() const;
    // Sets the edited mark anew; the document machinery calls it after a save, which the model is not
    // told of.
    void refreshEditedState();

    QSplitter& splitter() const { return *splitter_; }
    QToolBar& toolbar() const { return *toolbar_; }
    QLineEdit& searchField() const { return *searchField_; }
    QWidget& column(Column column) const;
    // What the Edit menu's Cut, Copy, Paste, Delete and Select All act on: the window's focus widget, or,
    // while its menu bar holds the focus (a menu opened from the keyboard), the widget that held it last.
    QWidget* editTarget() const;
    // The detail column: the content area (missing textures, browser or empty state) over the status line.
    DetailColumn& detail() const { return *detail_; }
    QStackedWidget& content() const;
    // Presents the sheets, alerts and open panel the model asks for.
    WindowPresenter& presenter() const { return *presenter_; }

    // Asked before a close the user or the system asks for: true lets the window close now. Unset, it
    // always may.
    using CloseRequest = std::function<bool(MainWindow&)>;
    void setCloseRequest(CloseRequest request) { closeRequest_ = std::move(request); }
    // Closes without asking anybody.
    void closeWithoutAsking();

    // Whether the start task ran (started() was emitted).
    bool isStarted() const { return started_; }

    // The file is checked first, then the connected maps whose files changed are read again.
    void applicationBecameActive();

    // No context menu of toolbars: the toolbar holds the search field and stays.
    QMenu* createPopupMenu() override;

signals:
    // The edited mark may have changed.
    void editedStateChanged();
    // The window's file changed.
    void fileURLChanged();
    // The window accepted its close; it is deleted next.
    void closed();
    // The start task ran: handed content added, first validation started.
    void started();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's parts, each made in one place so that the real views can take their spot.
    QWidget* makeSidebar();
    QWidget* makeDetail();
    QWidget* makeInspector();
    QToolBar* makeToolbar();
    QLineEdit* makeSearchField();

    void layOutColumns();
    void connectModel();
    void firstShow();
    void runStartTask();
    void reloadChangedMaps();
    void takeWindowCommands();
    void showInspector(bool shown);
    void showSidebar(bool shown);
    // A width of the sidebar for the font: `width`, or wider to show its footer's game text whole.
    int sidebarWidth(int width) const;
    // The sidebar's minimum follows its footer's text.
    void fitSidebarToFooter();
    // The inspector's minimum follows what it shows, say its buttons' titles in the font.
    void fitInspectorToContent();
    void inspectorMoved();
    void updateTitle();
    void focusChanged(QWidget* now);

    std::shared_ptr<WADDocument> document_;
    std::optional<std::filesystem::path> fileURL_;
    // A window closed at quit may be deleted after the application that owns the registry.
    QPointer<OpenDocuments> openDocuments_;
    DocumentModel* model_;
    QPointer<QUndoStack> undoStack_;
    QString untitledName_;
    QSplitter* splitter_ = nullptr;
    QPointer<QWidget> sidebarFooter_;
    DetailColumn* detail_ = nullptr;
    WindowPresenter* presenter_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QPointer<QWidget> lastFocus_;
    CloseRequest closeRequest_;
    bool shown_ = false;
    bool started_ = false;
    bool closeApproved_ = false;
    bool edited_ = false;
};

} // namespace texelforge
