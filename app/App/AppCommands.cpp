/*
 * Builds the application's one set of menu actions and lends them to every document window's menu
 * bar, with enabled states that follow whichever document window has the focus. The constructor
 * makes the File, Edit and Help actions and the three item helpers, each given a lambda that reads
 * the focused model anew when asked, then routes focus changes, window closes and destructions,
 * settings, update and preview-panel signals to refresh or focusMayHaveChanged.
 * focusMayHaveChanged moves the undo group's active stack and, through watch, the connections to
 * the focused window's and model's change signals, so refresh runs whenever state an item reads
 * changes. Windows that accepted their close sit in closed_ and count as no window until they are
 * destroyed.
 */
#include "App/AppCommands.h"

#include "App/AppWindows.h"
#include "App/DocumentWindows.h"
#include "App/FileMenuItems.h"
#include "App/FocusedDocument.h"
#include "App/TextureMenuItems.h"
#include "App/ViewMenuItems.h"
#include "Browser/PreviewConnection.h"
#include "Document/DocumentModel.h"
#include "Document/RecentDocuments.h"
#include "Document/UndoHistory.h"
#include "Style/StandardEdit.h"
#include "Support/AppSettings.h"
#include "Updates/UpdateController.h"
#include "Views/MainWindow.h"
#include "Views/OpenRecentMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace texelforge {

namespace {

// Parented to parent, so the action lives as long as it does; the default empty sequence leaves
// the action without keys.
QAction* makeAction(QObject* parent, const QString& text, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, parent);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

// The order matters: refresh at the end calls setEnabled on every action and helper without
// checking for null, so all of them must exist by then.
AppCommands::AppCommands(DocumentWindows& windows, AppWindows& appWindows, QObject* parent)
    : QObject(parent), windows_(windows), appWindows_(appWindows) {
    makeFileActions();
    fileItems_ = new FileMenuItems(
        windows_, [this] { return focusedModel(); }, this);
    viewItems_ = new ViewMenuItems([this] { return focusedModel(); }, this);
    textureItems_ = new TextureMenuItems([this] { return focusedModel(); }, this);
    makeEditActions();
    makeHelpActions();
    // Widget focus and window activation are followed separately; both only prompt a new look at
    // the current window.
    connect(qApp, &QApplication::focusChanged, this, &AppCommands::focusMayHaveChanged);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AppCommands::focusMayHaveChanged);
    connect(&windows_, &DocumentWindows::windowAdded, this, [this](MainWindow* window) {
        installMenuBar(*window);
        // A closed window may stay the active one until it goes: its items are off from its close on.
        connect(window, &MainWindow::closed, this, [this, window] {
            // Entering closed_ makes currentWindow return null for this window, so its items go
            // off and its undo stack is detached at once, not when it is destroyed.
            closed_.insert(window);
            focusMayHaveChanged();
        });
        connect(window, &QObject::destroyed, this, [this, window] {
            // Erased on destruction so that a later window made at the same address is not taken
            // for a closed one.
            closed_.erase(window);
            // Another window may have become the focused one without any focus change told.
            QMetaObject::invokeMethod(this, &AppCommands::focusMayHaveChanged, Qt::QueuedConnection);
        });
    });
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, &AppCommands::refresh);
    connect(&appWindows_.updates(), &UpdateController::canCheckForUpdatesChanged, this,
            &AppCommands::refresh);
    // The preview items follow the panel, whichever window has the focus.
    connect(&PreviewConnection::signalSource(), &PreviewConnectionSignals::stateChanged, this,
            &AppCommands::refresh);
    // The submenus every window's bar shares (the view submenus, the two new-WAD menus and the mip
    // level menu) refresh before showing too, as installMenuBar only hooks the five top-level
    // menus.
    std::vector<QMenu*> shared = viewItems_->submenus();
    shared.insert(shared.end(), {&fileItems_->newWADFor(), &fileItems_->newWADConvertedTo(),
                                 &textureItems_->mipLevelMenu()});
    for (QMenu* menu : shared)
        refreshOnShow(*menu);
    refresh();
}

// Drops the connections watch made to the watched window and its model.
AppCommands::~AppCommands() {
    for (const auto& connection : watching_)
        disconnect(connection);
}

MainWindow* AppCommands::focusedWindow() {
    return FocusedDocument::activeWindow();
}

// The focused window unless it accepted its close: a window still active after its close was
// accepted gives null here, so every document action is disabled and, if triggered anyway, does
// nothing.
MainWindow* AppCommands::currentWindow() const {
    MainWindow* window = focusedWindow();
    return window && !closed_.contains(window) ? window : nullptr;
}

DocumentModel* AppCommands::focusedModel() const {
    MainWindow* window = currentWindow();
    return window ? &window->model() : nullptr;
}

// Actions

void AppCommands::makeFileActions() {
    // Each document action finds its window when triggered, not when made, so it acts on the
    // window focused at that moment. New needs no window; Open uses focusedWindow without the
    // closed_ filter and runs with a null window as well.
    file_.newDocument = makeAction(this, tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(file_.newDocument, &QAction::triggered, this, [this] { windows_.newDocument(); });

    file_.open = makeAction(this, tr("&Open…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(file_.open, &QAction::triggered, this, [this] { windows_.showOpenPanel(focusedWindow()); });

    file_.close = makeAction(this, tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(file_.close, &QAction::triggered, this, [this] {
        if (MainWindow* window = currentWindow()) windows_.close(*window);
    });

    file_.save = makeAction(this, tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(file_.save, &QAction::triggered, this, [this] {
        if (MainWindow* window = currentWindow()) windows_.save(*window);
    });

    file_.saveAs = makeAction(this, tr("Save &As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(file_.saveAs, &QAction::triggered, this, [this] {
        if (MainWindow* window = currentWindow()) windows_.saveAs(*window);
    });

    file_.revertToSaved = makeAction(this, tr("Re&vert to Saved"));
    connect(file_.revertToSaved, &QAction::triggered, this, [this] {
        if (MainWindow* window = currentWindow()) windows_.revert(*window);
    });

    file_.quit = makeAction(this, tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The menu role lets the platform place the item in its own application menu where it has one.
    file_.quit->setMenuRole(QAction::QuitRole);
    connect(file_.quit, &QAction::triggered, this, [this] { windows_.quit(); });
}

void AppCommands::makeEditActions() {
    // Undo and Redo come from the undo group, so they follow the stack focusMayHaveChanged makes
    // active; refresh never touches their enabled state.
    edit_.undo = UndoHistory::group().createUndoAction(this, tr("&Undo"));
    edit_.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit_.redo = UndoHistory::group().createRedoAction(this, tr("&Redo"));
    // Not the platform's Redo keys: some of them add Ctrl+Y, which Quick Look uses.
    edit_.redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    makeDocumentEditActions();

    edit_.settings = makeAction(this, tr("Se&ttings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Placed by the platform like Quit.
    edit_.settings->setMenuRole(QAction::PreferencesRole);
    connect(edit_.settings, &QAction::triggered, &appWindows_, &AppWindows::showSettings);
    makeStandardEditActions();
}

// Cut, Copy, Paste, Delete and Select All go to the window's edit target: a text field does its own, the
// browser its edit actions. A menu opened from the keyboard holds the focus in the menu bar, not there.
namespace {
// The focused document window's edit target wins over the application's focus widget, so a menu
// opened from the keyboard still acts on the window's field. Uses focusedWindow, so a window that
// accepted its close still supplies its target; with no document window, whatever widget has the
// focus is used.
QWidget* editFocus() {
    if (MainWindow* window = AppCommands::focusedWindow()) return window->editTarget();
    return QApplication::focusWidget();
}
} // namespace

void AppCommands::makeStandardEditActions() {
    const auto make = [this](QAction*& action, const QString& text, const QKeySequence& keys,
                             EditAction edit) {
        action = makeAction(this, text, keys);
        // The edit is captured by value and the target is looked up afresh on each trigger.
        connect(action, &QAction::triggered, this, [edit] { StandardEdit::perform(editFocus(), edit); });
    };
    make(edit_.cut, tr("Cu&t"), QKeySequence::Cut, EditAction::cut);
    make(edit_.copy, tr("&Copy"), QKeySequence::Copy, EditAction::copy);
    make(edit_.paste, tr("&Paste"), QKeySequence::Paste, EditAction::paste);
    make(edit_.remove, tr("&Delete"), QKeySequence::Delete, EditAction::remove);
    make(edit_.selectAll, tr("Select &All"), QKeySequence::SelectAll, EditAction::selectAll);
    // A clipboard change refreshes all items, so the edit actions are judged again against what
    // the clipboard now holds.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &AppCommands::refresh);
}

void AppCommands::refreshStandardEditActions() {
    // One focus widget, read once, is judged for all five actions.
    QWidget* focus = editFocus();
    for (const auto& [action, edit] :
         {std::pair{edit_.cut, EditAction::cut}, std::pair{edit_.copy, EditAction::copy},
          std::pair{edit_.paste, EditAction::paste}, std::pair{edit_.remove, EditAction::remove},
          std::pair{edit_.selectAll, EditAction::selectAll}})
        action->setEnabled(StandardEdit::isEnabled(focus, edit));
}

void AppCommands::makeDocumentEditActions() {
    //: Edit menu item
    edit_.duplicate = makeAction(this, tr("D&uplicate"), QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(edit_.duplicate, &QAction::triggered, this, [this] {
        // The whole selection: which of it is copied is the model's business.
        if (DocumentModel* model = focusedModel()) model->duplicate(model->selection());
    });
    //: Edit menu item
    edit_.find = makeAction(this, tr("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(edit_.find, &QAction::triggered, this, [this] {
        // Find goes through the model's window commands rather than a widget, so it needs no
        // particular focus inside the window.
        if (DocumentModel* model = focusedModel()) model->windowCommands().send(WindowCommand::find);
    });
}

// Menus

void AppCommands::installMenuBar(MainWindow& window) {
    // Each window gets its own menus, but they hold the same QAction objects, so an action enabled
    // or disabled here changes in every window's bar at once. The object names let the menus be
    // found by name.
    QMenuBar* bar = window.menuBar();
    //: Menu title
    QMenu* file = bar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    fillFileMenu(*file);
    //: Menu title
    QMenu* edit = bar->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    fillEditMenu(*edit);
    //: Menu title
    QMenu* view = bar->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    viewItems_->fill(*view);
    //: Menu title
    QMenu* texture = bar->addMenu(tr("&Texture"));
    texture->setObjectName(QStringLiteral("textureMenu"));
    textureItems_->fill(*texture);
    //: Menu title
    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    fillHelpMenu(*help);
    for (QMenu* menu : {file, edit, view, texture, help})
        refreshOnShow(*menu);
}

void AppCommands::refreshOnShow(QMenu& menu) {
    connect(&menu, &QMenu::aboutToShow, this, &AppCommands::refresh);
}

void AppCommands::fillFileMenu(QMenu& menu) {
    menu.addAction(file_.newDocument);
    menu.addAction(file_.open);
    // Each window's own submenu, all over the one list.
    auto* recent = new OpenRecentMenu(windows_.recentDocuments(), &menu);
    recent->setObjectName(QStringLiteral("openRecentMenu"));
    menu.addMenu(recent);
    connect(recent, &OpenRecentMenu::openRequested, this, &AppCommands::openRecent);
    menu.addSeparator();
    fileItems_->addNewItems(menu);
    menu.addSeparator();
    menu.addAction(file_.close);
    menu.addAction(file_.save);
    menu.addAction(file_.saveAs);
    menu.addAction(file_.revertToSaved);
    menu.addSeparator();
    fileItems_->addImportExportItems(menu);
    menu.addSeparator();
    fileItems_->addPrintItem(menu);
    menu.addSeparator();
    menu.addAction(file_.quit);
}

// std::filesystem::exists with an error_code does not throw. Only a definite absence, with no
// error, removes the entry; if the check itself fails, the entry stays. The open is tried either
// way, so the user is told why it fails.
void AppCommands::openRecent(const std::filesystem::path& file) {
    // A file that is gone leaves the list; opening it still tells the user why it cannot be opened.
    std::error_code error;
    if (!std::filesystem::exists(file, error) && !error) windows_.recentDocuments().remove(file);
    windows_.open({file});
}

void AppCommands::fillEditMenu(QMenu& menu) const {
    menu.addAction(edit_.undo);
    menu.addAction(edit_.redo);
    menu.addSeparator();
    for (QAction* action : {edit_.cut, edit_.copy, edit_.paste, edit_.remove, edit_.selectAll})
        menu.addAction(action);
    menu.addAction(edit_.duplicate);
    menu.addSeparator();
    menu.addAction(edit_.find);
    menu.addSeparator();
    menu.addAction(edit_.settings);
}

// Help: the manual's pages and About, which need no document.

void AppCommands::makeHelpActions() {
    // The page is captured by value. For a title such as "A & B", doubling gives "A && B", which
    // Qt shows as a literal ampersand instead of underlining the next letter.
    const auto page = [this](ManualPage shown, const QList<QKeySequence>& shortcuts = {}) {
        // The title's "&" is a character, not a mnemonic.
        auto* action = new QAction(shown.title().replace(QLatin1Char('&'), QLatin1String("&&")), this);
        action->setShortcuts(shortcuts);
        connect(action, &QAction::triggered, &appWindows_, [this, shown] { appWindows_.showManual(shown); });
        return action;
    };
    // The desktop's help key besides Ctrl+?.
    help_.manual =
        page(ManualPage::manual, {QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence::HelpContents});
    help_.releaseNotes = page(ManualPage::releaseNotes);
    help_.licenses = page(ManualPage::licenses);
    //: Help menu item
    help_.checkForUpdates = makeAction(this, tr("Check for &Updates…"));
    // The connection's context is appWindows_, so the lambda stops running once that object is
    // gone.
    connect(help_.checkForUpdates, &QAction::triggered, &appWindows_,
            [this] { appWindows_.updates().checkForUpdates(); });
    help_.about = makeAction(this, tr("&About Texelforge"));
    // Placed by the platform like Quit and Settings.
    help_.about->setMenuRole(QAction::AboutRole);
    connect(help_.about, &QAction::triggered, &appWindows_, &AppWindows::showAbout);
}

void AppCommands::fillHelpMenu(QMenu& menu) const {
    menu.addAction(help_.manual);
    menu.addAction(help_.releaseNotes);
    menu.addAction(help_.licenses);
    menu.addSeparator();
    menu.addAction(help_.checkForUpdates);
    menu.addAction(help_.about);
}

// Enabling

void AppCommands::refresh() {
    // The window is read once; hasWindow guards every use of window below. Save and Save As need
    // only a window, while Revert also needs a file URL and unsaved changes: a new document never
    // saved has no URL, so Revert stays off for it. Duplicate needs a non-empty selection.
    MainWindow* window = currentWindow();
    DocumentModel* model = window ? &window->model() : nullptr;
    const bool hasWindow = window != nullptr;
    file_.close->setEnabled(hasWindow);
    file_.save->setEnabled(hasWindow);
    file_.saveAs->setEnabled(hasWindow);
    file_.revertToSaved->setEnabled(hasWindow && window->fileURL() && window->hasUnsavedChanges());
    fileItems_->refresh(model);
    viewItems_->refresh(model);
    textureItems_->refresh(model);
    edit_.duplicate->setEnabled(model && !model->selection().empty());
    edit_.find->setEnabled(hasWindow);
    help_.checkForUpdates->setEnabled(appWindows_.updates().canCheckForUpdates());
    refreshStandardEditActions();
}

// The rewatch happens only when the current window differs from watched_, so repeated focus
// signals within one window keep the same connections. watched_ is a QPointer and goes null when
// its window is destroyed, so a destroyed window with no successor compares equal to null and is
// not rewatched. The undo stack and refresh run on every call.
void AppCommands::focusMayHaveChanged() {
    MainWindow* window = currentWindow();
    if (window != watched_) watch(window);
    UndoHistory::group().setActiveStack(window ? window->undoStack() : nullptr);
    refresh();
}

// Old connections are dropped first, so only one window's signals reach refresh; with null,
// nothing is watched. Every connection is kept so the next switch, or the destructor, can drop it.
void AppCommands::watch(MainWindow* window) {
    for (const auto& connection : watching_)
        disconnect(connection);
    watching_.clear();
    watched_ = window;
    if (!window) return;
    // The state the enabled items read.
    watching_.push_back(connect(window, &MainWindow::editedStateChanged, this, &AppCommands::refresh));
    watching_.push_back(connect(window, &MainWindow::fileURLChanged, this, &AppCommands::refresh));
    DocumentModel* model = &window->model();
    // Each model signal here leads to a full refresh, not an update of just the items it concerns.
    for (const auto changed : {&DocumentModel::selectionChanged, &DocumentModel::visibleLumpsChanged,
                               &DocumentModel::containerChanged, &DocumentModel::profileChanged,
                               &DocumentModel::exportProgressChanged, &DocumentModel::connectedMapsChanged,
                               &DocumentModel::mapUsageChanged, &DocumentModel::inspectorPresentedChanged,
                               &DocumentModel::sidebarPresentedChanged,
                               &DocumentModel::viewGammaChanged, &DocumentModel::sortOrderChanged,
                               &DocumentModel::sortAscendingChanged, &DocumentModel::fullbrightIssuesChanged,
                               &DocumentModel::issuesChanged})
        watching_.push_back(connect(model, changed, this, &AppCommands::refresh));
}

} // namespace texelforge
