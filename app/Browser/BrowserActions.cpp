/*
 * Carries out the browser's shared actions against one document model. Key presses are sorted by
 * keyUse and dispatched in handleKeyDown, while menu items and edit actions call into the model,
 * and grid commands run in order. setBrowser filters the browser's view, and watchWindow moves a
 * second filter and a closed-signal connection to whichever window holds that view. That lets the
 * preview connection learn when the window becomes active or closes. The export and contact-sheet
 * runners are process-wide function objects shared by every instance; while they are unset, the
 * commands that need them do nothing. The model is held through a QPointer, so most entry points
 * return early once it is gone.
 */
#include "Browser/BrowserActions.h"

#include "Browser/PreviewConnection.h"
#include "ContactSheet/ContactSheetRequest.h"
#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Style/Beep.h"
#include "Transfer/LumpPromiseProvider.h"
#include "Transfer/LumpPromiseWriter.h"
#include "Views/MainWindow.h"

#include "RADIdu/Games/UnicodeText.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {

// Function-local statics, so every BrowserActions shares one runner, made on first use rather than
// during static initialization.
BrowserActions::ExportRunner& exportRunner() {
    static BrowserActions::ExportRunner runner;
    return runner;
}

BrowserActions::ContactSheetRunner& contactSheetRunner() {
    static BrowserActions::ContactSheetRunner runner;
    return runner;
}

// The modifiers the key table looks at: the keypad flag and the group switch say nothing about intent.
Qt::KeyboardModifiers modifiers(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// What a key press means to the browser; none leaves the key to the view and the menus.
enum class KeyUse { none, rename, preview, remove, typeSelect };

// True only for non-empty text made wholly of visible ASCII, '!' to '~'. Space (0x20) is excluded,
// so Shift-Space neither previews nor type-selects.
bool printableASCII(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.unicode() >= 0x21 && c.unicode() <= 0x7E; });
}

// Checks run in order and the first match wins. Return, Enter and Space need no modifier at all,
// Backspace and Delete allow only Ctrl, and type-select allows only Shift. So Shift-A type-selects
// (lower-cased later), while Alt-A or Ctrl-A yield none and reach the menus.
KeyUse keyUse(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = modifiers(event);
    const int key = event.key();
    if (held == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) return KeyUse::rename;
    if (held == Qt::NoModifier && key == Qt::Key_Space) return KeyUse::preview;
    // Ctrl stands where the Mac's Command does: Ctrl-Backspace deletes as Command-Delete does there.
    if ((held & ~Qt::ControlModifier) == Qt::NoModifier &&
        (key == Qt::Key_Backspace || key == Qt::Key_Delete))
        return KeyUse::remove;
    if ((held & ~Qt::ShiftModifier) == Qt::NoModifier && printableASCII(event.text()))
        return KeyUse::typeSelect;
    return KeyUse::none;
}

// Lower-cases through the UTF-8 form, as typeSelect lowers lump names, so the buffer and the names
// compare alike.
std::string lowercased(const QString& text) {
    return radidu::UnicodeText::lowercased(Text::toUTF8(text));
}

} // namespace

// The default clock is the real steady clock, which setClockForTesting replaces; each instance
// starts with its own promise writer.
BrowserActions::BrowserActions(DocumentModel& model, QObject* parent)
    : QObject(parent), model_(&model), clock_([] { return std::chrono::steady_clock::now(); }),
      promiseWriter_(std::make_shared<LumpPromiseWriter>()) {}

BrowserActions::~BrowserActions() = default;

// The filter comes off the old view before view_ is replaced. watchWindow then follows the new
// view's window, or drops the old window when there is no view.
void BrowserActions::setBrowser(TextureBrowser* browser) {
    browser_ = browser;
    if (view_) view_->removeEventFilter(this);
    view_ = browser ? browser->browserView() : nullptr;
    // The view tells when it is shown or moves to another window.
    if (view_) view_->installEventFilter(this);
    watchWindow(view_ ? view_->window() : nullptr);
}

QWidget* BrowserActions::browserWindow() const {
    if (!browser_) return nullptr;
    QWidget* view = browser_->browserView();
    return view ? view->window() : nullptr;
}

// Returns at once when the window is unchanged, so repeated Show events do not reconnect.
// Otherwise the filter and the closed connection move to the new window. A window that is not a
// MainWindow gets the filter but no closed connection.
void BrowserActions::watchWindow(QWidget* window) {
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    disconnect(windowClosed_);
    window_ = window;
    if (!window) return;
    window->installEventFilter(this);
    // The close event is not enough: the unsaved-changes prompt may still refuse it.
    if (auto* main = qobject_cast<MainWindow*>(window)) {
        // Checked again when the signal fires, because the view may have moved to another window
        // after this connection was made.
        windowClosed_ = connect(main, &MainWindow::closed, this, [this, main] {
            if (model_ && browserWindow() == main)
                PreviewConnection::shared().documentWindowWillClose(*model_);
        });
    }
}

// A view that was shown or reparented may now sit in a different window, so the watch follows it.
// Activation is reported only while the browser's view is still inside the watched window. The
// event is never swallowed: the base filter's answer is returned.
bool BrowserActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        watchWindow(view_->window());
    else if (watched == window_ && event->type() == QEvent::WindowActivate && model_ &&
             browserWindow() == window_)
        PreviewConnection::shared().documentWindowBecameKey(*model_, *window_);
    return QObject::eventFilter(watched, event);
}

// Keys

bool BrowserActions::consumes(const QKeyEvent& event) {
    return keyUse(event) != KeyUse::none;
}

// Returns false without a model, even for keys that consumes() reports as taken, since consumes()
// is static and sees no model.
bool BrowserActions::handleKeyDown(const QKeyEvent& event) {
    if (!model_) return false;
    switch (keyUse(event)) {
    case KeyUse::none:
        return false;
    case KeyUse::rename:
        requestRename();
        return true;
    case KeyUse::preview:
        PreviewConnection::shared().toggle(*model_);
        return true;
    case KeyUse::remove:
        model_->deleteLumps(model_->selection());
        return true;
    case KeyUse::typeSelect:
        typeSelect(event.text());
        return true;
    }
    // Reached only if keyUse yields a value outside the enum.
    return false;
}

// Renaming needs exactly one selected lump; anything else beeps. The inspector is presented before
// the rename command is sent to it.
void BrowserActions::requestRename() {
    if (model_->selection().size() != 1) return Beep::sound();
    if (!model_->isInspectorPresented()) model_->setInspectorPresented(true);
    model_->inspectorCommands().send(InspectorCommand::rename);
}

// Example: 'b' then 'r' within a second gives the buffer "br", and a key after a longer pause
// starts over. The buffer grows even without a browser. The first name starting with the buffer
// wins. Failing that, the first name in display order comparing at or after it wins. For example,
// names "abc", "door", "bee" with buffer "c" pick "door".
void BrowserActions::typeSelect(const QString& characters) {
    const auto now = clock_();
    // typedBefore_ covers the first call, when lastTypeSelect_ still holds the zero time point.
    if (!typedBefore_ || now - lastTypeSelect_ > typeSelectPause) typeSelectBuffer_.clear();
    typedBefore_ = true;
    lastTypeSelect_ = now;
    typeSelectBuffer_ += lowercased(characters);
    if (!browser_) return;

    const auto& lumps = browser_->displayedLumps();
    std::vector<std::string> names;
    names.reserve(lumps.size());
    for (const auto& lump : lumps)
        names.push_back(radidu::UnicodeText::lowercased(lump.name()));
    // UTF-8 compares byte by byte in the order of its code points: no locale takes part.
    auto target = std::find_if(names.begin(), names.end(),
                               [&](const std::string& name) { return name.starts_with(typeSelectBuffer_); });
    if (target == names.end())
        target = std::find_if(names.begin(), names.end(),
                              [&](const std::string& name) { return name >= typeSelectBuffer_; });
    if (target == names.end()) return;
    // The index into names is also the index into lumps, since names was built from lumps in
    // order.
    browser_->select(lumps[static_cast<std::size_t>(target - names.begin())].id());
}

// Opening and the context menu

void BrowserActions::open(const UUID& id) {
    // setSelection is called only when the selection is not already just this id.
    if (!model_) return;
    if (model_->selection() != DocumentModel::Selection{id}) model_->setSelection({id});
    PreviewConnection::shared().show(*model_);
}

// The menu is made even without a model and is then returned empty. Enabled states are worked out
// now, from the current selection. Each item reaches the model through a guard, so choosing it
// after the model is destroyed does nothing.
QMenu* BrowserActions::contextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (!model_) return menu;
    DocumentModel& model = *model_;
    const QPointer<DocumentModel> guard = model_;
    const auto add = [&](const QString& title, bool enabled, std::function<void(DocumentModel&)> action) {
        QAction* item = menu->addAction(title);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, [guard, action = std::move(action)] {
            if (guard) action(*guard);
        });
        return item;
    };

    const auto& selection = model.selection();
    std::vector<Lump> textures;
    std::int64_t fullbrights = 0;
    // Counts selected lumps that have a fullbright issue, of any kind, and keeps only the selected
    // mip textures, which Replace and Export need.
    for (auto& lump : model.selectedLumps()) {
        if (model.fullbrightIssues().contains(lump.id())) ++fullbrights;
        if (lump.payload().isMipTexture()) textures.push_back(std::move(lump));
    }
    const bool exporting = model.exportProgress() != nullptr;
    const std::int64_t mistyped = model.selectedMistypedTextureCount();

    add(tr("Quick Look"), true, [](DocumentModel& m) { PreviewConnection::shared().toggle(m); });
    add(tr("Rename"), selection.size() == 1, [this](DocumentModel&) { requestRename(); });
    add(tr("Duplicate"), true, [](DocumentModel& m) { m.duplicate(m.selection()); });
    menu->addSeparator();
    // The action reads the selection again, as it may have changed while the menu was open.
    add(tr("Replace Image…"), selection.size() == 1 && textures.size() == 1, [](DocumentModel& m) {
        if (m.selection().size() == 1) m.setReplaceImageRequest(*m.selection().begin());
    });
    add(tr("Export…"), !textures.empty() && !exporting, [](DocumentModel& m) { m.exportSelection(); });
    if (textures.size() > 1) {
        add(tr("Export Contact Sheet…"), !exporting, [](DocumentModel& m) {
            m.setContactSheetRequest(
                ContactSheetRequest{UUID(), texelforgekit::ContactSheetOptions::Textures::selected, false});
        });
    }
    // These items appear only when there is something to fix; the count fills %n, narrowed to int.
    if (fullbrights > 0) {
        //: Undo action name and context menu item
        add(tr("Remove Fullbright Pixels from %n Textures", nullptr, static_cast<int>(fullbrights)), true,
            [](DocumentModel& m) { m.removeFullbrightsFromSelection(); });
    }
    if (mistyped > 0) {
        //: Undo action name and context menu item
        add(tr("Repair %n Texture Types", nullptr, static_cast<int>(mistyped)), true,
            [](DocumentModel& m) { m.repairSelectedTextureTypes(); });
    }
    menu->addSeparator();
    add(tr("Copy"), true, [](DocumentModel& m) { m.writeSelection(*QApplication::clipboard()); });
    add(tr("Delete"), true, [](DocumentModel& m) { m.deleteLumps(m.selection()); });
    return menu;
}

// Drags, edit actions and commands

QMimeData* BrowserActions::dragData(const std::vector<Lump>& lumps) const {
    // Returns null without a model. Every lump becomes a payload, texture or not. The new data
    // gets the same writer this object holds.
    if (!model_) return nullptr;
    std::vector<LumpPromiseProvider::Payload> payloads;
    payloads.reserve(lumps.size());
    for (const auto& lump : lumps)
        payloads.push_back(model_->transferPayload(lump));
    return new LumpPromiseProvider(std::move(payloads), promiseWriter_);
}

// Paste is disabled without a model; the final return covers values outside the enum.
bool BrowserActions::validate(EditAction action, bool hasSelection) const {
    switch (action) {
    case EditAction::copy:
    case EditAction::cut:
    case EditAction::remove:
    case EditAction::duplicate:
        return hasSelection;
    case EditAction::paste:
        return model_ && model_->canPaste(QApplication::clipboard()->mimeData());
    case EditAction::selectAll:
        return true;
    }
    return true;
}

void BrowserActions::perform(EditAction action) {
    if (!model_) return;
    QClipboard& clipboard = *QApplication::clipboard();
    switch (action) {
    case EditAction::copy:
        model_->writeSelection(clipboard);
        return;
    case EditAction::cut:
        model_->cutSelection(clipboard);
        return;
    case EditAction::paste:
        model_->paste(clipboard.mimeData());
        return;
    case EditAction::remove:
        model_->deleteLumps(model_->selection());
        return;
    case EditAction::duplicate:
        model_->duplicate(model_->selection());
        return;
    case EditAction::selectAll:
        return;
    }
}

// The model is checked before every command, and the rest are dropped once it is gone. Contact
// sheets are deferred; reveal, export and focus run at once.
void BrowserActions::run(const std::vector<GridCommand>& commands) {
    for (const GridCommand& command : commands) {
        if (!model_) return;
        if (const auto* reveal = command.as<GridCommand::Reveal>()) {
            if (browser_) browser_->reveal(reveal->id);
        } else if (const auto* exported = command.as<GridCommand::Export>()) {
            if (exportRunner()) exportRunner()(exported->ids, *model_, browserWindow());
        } else if (const auto* sheet = command.as<GridCommand::ExportContactSheet>()) {
            runContactSheetLater(sheet->options, false);
        } else if (const auto* printed = command.as<GridCommand::PrintContactSheet>()) {
            runContactSheetLater(printed->options, true);
        } else if (command.as<GridCommand::Focus>()) {
            if (QWidget* view = browser_ ? browser_->browserView() : nullptr)
                view->setFocus(Qt::OtherFocusReason);
        }
    }
}

// The model is the timer's context, so Qt drops the call if the model is destroyed first. If this
// object is gone by then, the runner gets no window.
void BrowserActions::runContactSheetLater(const texelforgekit::ContactSheetOptions& options, bool printing) {
    // After the update that took the command, with the window the browser is in by then.
    QTimer::singleShot(0, model_, [self = QPointer<BrowserActions>(this), model = model_, options, printing] {
        if (!model || !contactSheetRunner()) return;
        contactSheetRunner()(options, *model, self ? self->browserWindow() : nullptr, printing);
    });
}

// Replaces the runner for every instance; an empty function turns exports off.
void BrowserActions::setExportRunner(ExportRunner runner) {
    exportRunner() = std::move(runner);
}

void BrowserActions::setContactSheetRunner(ContactSheetRunner runner) {
    contactSheetRunner() = std::move(runner);
}

} // namespace texelforge
