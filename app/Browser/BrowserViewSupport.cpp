/*
 * Shared machinery for a browser view, which owns one. Model signals only start a zero-interval
 * single-shot timer, so a burst of changes in one turn leads to one call of the view's update.
 * That update runs beginUpdate(), then the check steps, then finishUpdate(). The selection moves
 * both ways: syncSelectionFromModel() pushes the model's ids into the view, and
 * selectionChangedByUser() pushes the view's rows back. The syncingSelection_ flag, set around the
 * program's own changes, keeps the second from echoing the first. Keys, the context menu, edit
 * actions and drags go to the BrowserActions made in the constructor.
 */
#include "Browser/BrowserViewSupport.h"

#include "Browser/BrowserSelection.h"

#include <QAbstractItemDelegate>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace texelforge {

BrowserViewSupport::BrowserViewSupport(QAbstractItemView& view, TextureBrowser& browser,
                                       EditActionTarget& edits, DocumentModel& model,
                                       VisibleLumpsModel& lumps)
    : view_(view), browser_(browser), edits_(edits), model_(&model), lumps_(lumps),
      actions_(new BrowserActions(model, &view)) {
    // Single-shot with a zero interval: the timeout comes once, on the event loop's next turn,
    // however many signals started the timer.
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(0);
}

BrowserViewSupport::~BrowserViewSupport() {
    actions_->setBrowser(nullptr);
}

void BrowserViewSupport::start(std::function<void()> update, std::initializer_list<ModelSignal> moreSignals) {
    connect(view_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BrowserViewSupport::selectionChangedByUser);
    actions_->setBrowser(&browser_);
    // The update is connected with this object as context, so Qt drops the connection when this
    // object is destroyed.
    connect(&updateTimer_, &QTimer::timeout, this, std::move(update));
    DocumentModel& model = *model_;
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::selectionChanged,
                              &DocumentModel::issuesVersionChanged, &DocumentModel::profileChanged,
                              &DocumentModel::viewGammaChanged, &DocumentModel::renderingChanged})
        connect(&model, signal, this, &BrowserViewSupport::scheduleUpdate);
    for (const ModelSignal signal : moreSignals)
        connect(&model, signal, this, &BrowserViewSupport::scheduleUpdate);
    // Grid commands come on their own channel rather than as a model signal; finishUpdate() takes
    // and runs what was sent.
    connect(&model.gridCommands(), &CommandChannelSignals::sentChanged, this,
            &BrowserViewSupport::scheduleUpdate);
}

void BrowserViewSupport::scheduleUpdate() {
    // A running timer already has its timeout pending; starting it again would only restart it.
    if (!updateTimer_.isActive()) updateTimer_.start();
}

// The steps of an update

DocumentModel* BrowserViewSupport::beginUpdate() {
    // An update called directly, not by the timer, cancels the pending timeout, since it reads the
    // model's current state anyway.
    updateTimer_.stop();
    return model_;
}

bool BrowserViewSupport::displayChanged() {
    const DocumentModel::DisplayKey key = model_->displayKey();
    // The first call finds display_ empty, so it reports no change and only stores the key; a
    // later call with a different key returns true.
    const bool changed = display_ && *display_ != key;
    display_ = key;
    return changed;
}

bool BrowserViewSupport::applyVisibleLumps(bool announce) {
    // lumpsVersion_ starts at -1, so the first call applies the list unless the model's version is
    // also -1.
    if (model_->visibleLumpsVersion() == lumpsVersion_) return false;
    lumpsVersion_ = model_->visibleLumpsVersion();
    // Removing rows can make Qt drop their selection and emit selectionChanged; the flag keeps
    // that from being written back to a model that has narrowed its own selection already.
    syncingSelection_ = true;
    lumps_.setLumps(model_->visibleLumps(), announce);
    syncingSelection_ = false;
    return true;
}

bool BrowserViewSupport::issuesChanged() {
    if (model_->issuesVersion() == issuesVersion_) return false;
    issuesVersion_ = model_->issuesVersion();
    return true;
}

void BrowserViewSupport::finishUpdate() {
    // The selection is synced before the grid commands run, so a command that selects or reveals a
    // row works on rows that already match the model.
    syncSelectionFromModel();
    actions_->run(model_->gridCommands().take());
}

// Selection

void BrowserViewSupport::syncSelectionFromModel() {
    // model_ is a QPointer and becomes null once the model is destroyed.
    if (!model_) return;
    QItemSelectionModel& selection = *view_.selectionModel();
    const std::vector<int> wanted = BrowserSelection::rows(lumps_, model_->selection());
    // Both vectors are ascending with each row once, so equality means the same selection; for
    // example, wanted {2,5} against selected {2,5} returns here without touching the view.
    if (wanted == BrowserSelection::selectedRows(selection)) return;
    syncingSelection_ = true;
    // Without the flag, selectionChangedByUser() would write the view's rows back and drop the ids
    // the view does not show from the model's selection.
    selection.select(BrowserSelection::rowSelection(lumps_, wanted), QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
    // The next arrow moves from what the program selected, not from the row last clicked.
    const QModelIndex current = view_.currentIndex();
    // wanted is ascending, so binary_search holds; for example, with wanted {3,7}, a current row
    // of 7 stays, while a current row of 4 or no current index makes row 3 current.
    if (!wanted.empty() &&
        !(current.isValid() && std::binary_search(wanted.begin(), wanted.end(), current.row())))
        makeCurrent(rowIndex(wanted.front()));
}

QModelIndex BrowserViewSupport::rowIndex(int row) const {
    const QModelIndex current = view_.currentIndex();
    // Keeping the current column lets a multi-column view keep the current cell's column; with no
    // current index, column 0 is used.
    return lumps_.index(row, current.isValid() ? current.column() : 0);
}

void BrowserViewSupport::makeCurrent(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The view's own setCurrentIndex() is what moves the anchor too; without a selection mode it selects
    // nothing, and without auto-scroll it leaves the scroll position alone.
    const QAbstractItemView::SelectionMode mode = view_.selectionMode();
    const bool autoScroll = view_.hasAutoScroll();
    view_.setSelectionMode(QAbstractItemView::NoSelection);
    view_.setAutoScroll(false);
    syncingSelection_ = true;
    view_.setCurrentIndex(index);
    syncingSelection_ = false;
    view_.setAutoScroll(autoScroll);
    view_.setSelectionMode(mode);
}

void BrowserViewSupport::revealing(int row) {
    // An unselected row is left for the view to scroll to, since making it current would move the
    // Shift anchor off the selection.
    if (view_.selectionModel()->isRowSelected(row)) makeCurrent(rowIndex(row));
}

void BrowserViewSupport::selectionChangedByUser() {
    if (syncingSelection_ || !model_) return;
    DocumentModel::Selection ids =
        BrowserSelection::ids(lumps_, BrowserSelection::selectedRows(*view_.selectionModel()));
    // Comparing first avoids a setSelection() that would only echo the same ids and schedule
    // another update.
    if (ids != model_->selection()) model_->setSelection(std::move(ids));
}

// Keys, the context menu and the edit actions

bool BrowserViewSupport::takeShortcut(QEvent& event) {
    // Accepting a ShortcutOverride makes Qt deliver the key to the view as a key press instead of
    // firing a menu shortcut.
    if (event.type() != QEvent::ShortcutOverride || !BrowserActions::consumes(static_cast<QKeyEvent&>(event)))
        return false;
    event.accept();
    return true;
}

bool BrowserViewSupport::takeKey(QKeyEvent& event) {
    // The browser actions get the key first, then the first-move handling, then Copy, Cut and
    // Paste.
    if (actions_->handleKeyDown(event) || selectFromNothing(event)) {
        event.accept();
        return true;
    }
    for (const auto& [keys, action] :
         {std::pair{QKeySequence::Copy, EditAction::copy}, std::pair{QKeySequence::Cut, EditAction::cut},
          std::pair{QKeySequence::Paste, EditAction::paste}}) {
        if (event.matches(keys)) {
            // A matched key is taken even when the edit is not valid, so the view's own handling
            // never copies the texts.
            if (edits_.validateEditAction(action)) edits_.performEditAction(action);
            event.accept();
            return true;
        }
    }
    return false;
}

QKeyEvent BrowserViewSupport::rowKey(const QKeyEvent& event) {
    Qt::KeyboardModifiers modifiers = event.modifiers();
    // For example, Ctrl+Shift+End becomes Shift+End, which extends the selection to the last row.
    if (event.key() == Qt::Key_Home || event.key() == Qt::Key_End) modifiers &= ~Qt::ControlModifier;
    // Every field is copied as it is except the modifiers.
    return QKeyEvent(event.type(), event.key(), modifiers, event.nativeScanCode(), event.nativeVirtualKey(),
                     event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                     static_cast<quint16>(event.count()));
}

// The current row is not drawn, and Qt makes the first one current when the view takes the keyboard: with
// nothing selected, a move from it would skip the first texture or, alone, go nowhere, and a page key would
// jump a page from a row the person may have scrolled far from. So an arrow or Home selects the first
// texture then, End the last, and Page Up or Page Down the first one in view.
bool BrowserViewSupport::selectFromNothing(const QKeyEvent& event) {
    // Keypad arrows carry KeypadModifier, so it is masked out together with group switch before
    // the check.
    const Qt::KeyboardModifiers held = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const int key = event.key();
    const bool ends = key == Qt::Key_Home || key == Qt::Key_End;
    // Ctrl goes to the ends as well; with other keys it moves the current one alone.
    if ((held & ~(ends ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ShiftModifier)) != Qt::NoModifier)
        return false;
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!ends && !page && key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up &&
        key != Qt::Key_Down)
        return false;
    const int rows = lumps_.rowCount();
    // An empty view, or one that already has a selection, is left to the view's own key handling.
    if (rows == 0 || view_.selectionModel()->hasSelection()) return false;
    // With 40 rows, End picks 39, Page Up or Page Down picks firstShownRow(), and an arrow or Home
    // picks 0.
    const int row = key == Qt::Key_End ? rows - 1 : page ? firstShownRow() : 0;
    // The row is made current before it is selected, so a later Shift move extends from it.
    makeCurrent(rowIndex(row));
    // As the user's own selection, which the model follows.
    view_.selectionModel()->select(BrowserSelection::rowSelection(lumps_, {row}),
                                   QItemSelectionModel::ClearAndSelect);
    // makeCurrent() scrolls nowhere, so the new row is brought into view here.
    view_.scrollTo(view_.currentIndex());
    return true;
}

int BrowserViewSupport::firstShownRow() const {
    const int rows = lumps_.rowCount();
    const QRect area = view_.viewport()->rect();
    const auto place = [this](int row) { return view_.visualRect(lumps_.index(row, 0)); };
    // Both views lay their rows out in order, from the top down: the first row at or below an edge is
    // found by halving.
    const auto firstFrom = [rows](const auto& isPast) {
        // This finds the first row in [0, rows) for which isPast holds, or rows when there is
        // none; it needs isPast to be false up to some row and true from there on.
        int low = 0, high = rows;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (isPast(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // For example, with a viewport from 0 to 499 and 100-pixel rows scrolled by 250, the row tops
    // are -250, -150, -50, 50 and so on, so row 3 (50 to 149) is whole and is returned.
    const int whole = firstFrom([&](int row) { return place(row).top() >= area.top(); });
    if (whole < rows && place(whole).bottom() <= area.bottom()) return whole;
    // A tile taller than the viewport is never whole, so the first row reaching below the top edge
    // is taken instead.
    const int partly = firstFrom([&](int row) { return place(row).bottom() >= area.top(); });
    return partly < rows ? partly : 0;
}

void BrowserViewSupport::performEditAction(EditAction action) {
    // Selecting through the view fires selectionChanged without the flag, so the model takes the
    // new selection.
    if (action == EditAction::selectAll)
        view_.selectAll();
    else
        actions_->perform(action);
}

void BrowserViewSupport::popUpContextMenu(const QPoint& at) {
    QMenu* menu = actions_->contextMenu(&view_);
    menu->setObjectName(QStringLiteral("textureContextMenu"));
    // The menu is freed when it closes, because popup() returns at once and nothing else keeps it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// Drags

QPixmap BrowserViewSupport::dragImage(const QAbstractItemDelegate& delegate, QStyleOptionViewItem option,
                                      const QModelIndex& index) const {
    // The size is in logical pixels; the pixmap is scaled by the ratio for sharp output, so a
    // 128×128 tile at 2.0 makes a 256×256 pixmap.
    const QSize size = view_.visualRect(index).size();
    const qreal scale = view_.devicePixelRatioF();
    QPixmap image(size * scale);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The delegate paints at the pixmap's origin, not at the tile's place in the view.
    option.rect = QRect(QPoint(), size);
    option.state |= QStyle::State_Selected;
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

void BrowserViewSupport::drag(std::vector<radidu::Lump> lumps, const QPixmap& image,
                              std::optional<QPoint> hotSpot) {
    auto* drag = new QDrag(&view_);
    drag->setMimeData(actions_->dragData(lumps));
    if (!image.isNull()) drag->setPixmap(image);
    if (hotSpot) drag->setHotSpot(*hotSpot);
    actions_->setDraggedLumps(std::move(lumps));
    // exec() blocks in its own event loop until the drop ends, so the dragged lumps are set only
    // for its duration.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    actions_->setDraggedLumps({});
}

std::shared_ptr<const radidu::GameProfile> BrowserViewSupport::game() const {
    // Null once the model has been destroyed.
    return model_ ? model_->profilePointer() : nullptr;
}

qreal BrowserViewSupport::devicePixelScale() const {
    const QWindow* handle = view_.window()->windowHandle();
    return handle ? handle->devicePixelRatio() : 2.0;
}

} // namespace texelforge
