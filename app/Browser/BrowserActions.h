#pragma once
// What the grid and the list have in common, made by each browser for its window's model: the keys the
// view does not handle itself (rename, preview, delete, type-select), double-clicks, the context menu,
// the standard edit actions and their enabling, the data of dragged textures, the commands of the model's
// grid command channel, and the preview panel's following of the window the browser is in. It holds the
// browser's one writer of the PNG files that dragged textures become. Type-select
// keeps its own buffer, cleared after a second without typing on a steady clock; it belongs to this
// object, so switching browsers starts afresh. Main thread; throws nothing.

#include "Browser/TextureBrowser.h"
#include "Document/GridCommand.h"
#include "Style/StandardEdit.h"

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;
class QMenu;
class QMimeData;

namespace texelforge {

class DocumentModel;
class LumpPromiseWriter;

class BrowserActions : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Exports textures as PNG files, with the browser's window when it has one.
    using ExportRunner =
        std::function<void(const std::vector<radidu::UUID>& ids, DocumentModel& model, QWidget* window)>;
    // Exports (or prints) a contact sheet, with the browser's window when it has one.
    using ContactSheetRunner = std::function<void(const texelforgekit::ContactSheetOptions& options,
                                                  DocumentModel& model, QWidget* window, bool printing)>;

    static constexpr std::chrono::milliseconds typeSelectPause{1000};

    explicit BrowserActions(DocumentModel& model, QObject* parent = nullptr);
    ~BrowserActions() override;

    DocumentModel& model() const { return *model_; }

    TextureBrowser* browser() const { return browser_; }
    // Held weakly: the browser owns these actions and unsets itself when it goes. Its window is followed
    // from then on, for the preview panel.
    void setBrowser(TextureBrowser* browser);

    // Whether handleKeyDown() takes the key: the browser then keeps it from the menus' shortcuts.
    static bool consumes(const QKeyEvent& event);
    // Return or Enter renames, Space toggles the preview, Backspace or Delete (Ctrl allowed) deletes the
    // selection, and printable ASCII (Shift allowed) type-selects. True when the key was consumed.
    bool handleKeyDown(const QKeyEvent& event);
    // A double-click on a texture: it alone is selected, and the preview shows it.
    void open(const radidu::UUID& id);
    // A new menu for the current selection, owned by the caller.
    QMenu* contextMenu(QWidget* parent = nullptr);
    // What dragging these lumps out carries: their records, and the PNG files of the textures among them,
    // written by the browser's writer when a receiver asks for them.
    QMimeData* dragData(const std::vector<radidu::Lump>& lumps) const;
    const std::shared_ptr<const LumpPromiseWriter>& promiseWriter() const { return promiseWriter_; }
    void setPromiseWriter(std::shared_ptr<const LumpPromiseWriter> writer) {
        promiseWriter_ = std::move(writer);
    }
    // Carries out commands taken from the model's grid command channel, in order.
    void run(const std::vector<GridCommand>& commands);

    // Copy, Cut, Delete and Duplicate need a selection; Paste something the model can paste.
    bool validate(EditAction action, bool hasSelection) const;
    // The model's side of the edit actions (Select All is the view's own and does nothing here).
    void perform(EditAction action);

    // The lumps of the drag in progress out of this browser; empty between drags.
    const std::vector<radidu::Lump>& draggedLumps() const { return draggedLumps_; }
    void setDraggedLumps(std::vector<radidu::Lump> lumps) { draggedLumps_ = std::move(lumps); }

    // The lower-cased characters typed so far.
    const std::string& typeSelectBuffer() const { return typeSelectBuffer_; }
    void setClockForTesting(Clock clock) { clock_ = std::move(clock); }

    // Until texture export and contact sheets exist, these do nothing; they install themselves here.
    static void setExportRunner(ExportRunner runner);
    static void setContactSheetRunner(ContactSheetRunner runner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestRename();
    void typeSelect(const QString& characters);
    // The window the browser's view is in; null without a browser or a view.
    QWidget* browserWindow() const;
    void watchWindow(QWidget* window);
    void runContactSheetLater(const texelforgekit::ContactSheetOptions& options, bool printing);

    QPointer<DocumentModel> model_;
    TextureBrowser* browser_ = nullptr;
    QPointer<QWidget> view_;
    QPointer<QWidget> window_;
    QMetaObject::Connection windowClosed_;
    std::string typeSelectBuffer_;
    std::chrono::steady_clock::time_point lastTypeSelect_{};
    bool typedBefore_ = false;
    Clock clock_;
    std::vector<radidu::Lump> draggedLumps_;
    // Shared with the drags' data, which may outlive the browser.
    std::shared_ptr<const LumpPromiseWriter> promiseWriter_;
};

} // namespace texelforge
