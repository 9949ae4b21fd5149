#include "List/TextureListView.h"

#include "Browser/BrowserSelection.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {
constexpr int nameColumn = ListColumn(ListColumn::name).index();
} // namespace

TextureListView::TextureListView(DocumentModel& model, QWidget* parent)
    : QTableView(parent), model_(&model), lumps_(new ListTableModel(model, this)),
      cells_(new ListCellView(this)), actions_(new BrowserActions(model, this)) {
    setObjectName(QStringLiteral("textureList"));
    //: Accessibility label of the texture browser
    setAccessibleName(tr("Textures"));
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);

    cells_->setThumbnailLookup([this](const QModelIndex& index) { return thumbnail(index.row()); });
    setItemDelegate(cells_);
    setModel(lumps_);
    setUpColumns();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TextureListView::selectionChangedByUser);

    actions_->setBrowser(this);
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(0);
    connect(&updateTimer_, &QTimer::timeout, this, &TextureListView::updateFromModel);
    connectModel();
    updateFromModel();
}

TextureListView::~TextureListView() {
    actions_->setBrowser(nullptr);
    for (auto& [row, cell] : nameCells_) {
        if (cell.task) cell.task->cancel();
    }
}

void TextureListView::setUpColumns() {
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(rowPoints);
    rows->setDefaultSectionSize(rowPoints);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    // One minimum for every section here; each column's own is kept in sectionResized().
    header->setMinimumSectionSize(ListColumn(ListColumn::issues).minimumWidth());
    for (const ListColumn column : ListColumn::allCases) {
        header->resizeSection(column.index(), column.width());
        header->setSectionResizeMode(column.index(),
                                     column.isResizable() ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
    // The model sorts; the header only shows its order and reports clicks.
    setSortingEnabled(false);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &TextureListView::sortIndicatorChangedByUser);
    connect(header, &QHeaderView::sectionResized, this, &TextureListView::sectionResized);
}

void TextureListView::connectModel() {
    DocumentModel& model = *model_;
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::selectionChanged,
                              &DocumentModel::issuesVersionChanged, &DocumentModel::profileChanged,
                              &DocumentModel::viewGammaChanged, &DocumentModel::renderingChanged,
                              &DocumentModel::sortOrderChanged, &DocumentModel::sortAscendingChanged})
        connect(&model, signal, this, &TextureListView::scheduleUpdate);
    connect(&model.gridCommands(), &CommandChannelSignals::sentChanged, this,
            &TextureListView::scheduleUpdate);
}

void TextureListView::scheduleUpdate() {
    if (!updateTimer_.isActive()) updateTimer_.start();
}

// Following the model

void TextureListView::updateFromModel() {
    updateTimer_.stop();
    if (!model_) return;
    DocumentModel& model = *model_;
    syncSortIndicator();

    // Shown rows are filled again for a new game, gamma or decal flag; only the first key is just stored.
    bool reload = false;
    const DocumentModel::DisplayKey key = model.displayKey();
    if (display_ && *display_ != key) reload = true;
    display_ = key;

    if (model.visibleLumpsVersion() != lumpsVersion_) {
        lumpsVersion_ = model.visibleLumpsVersion();
        syncingSelection_ = true;
        lumps_->setLumps(model.visibleLumps(), false);
        syncingSelection_ = false;
        lumps_->setPositions(model.container());
        reload = true;
    }
    if (model.issuesVersion() != issuesVersion_) {
        issuesVersion_ = model.issuesVersion();
        lumps_->forgetContents();
        reload = true;
    }
    refreshShownRows(reload);

    syncSelectionFromModel();
    actions_->run(model.gridCommands().take());
}

// Shown rows and their thumbnails

std::pair<int, int> TextureListView::visibleRows() const {
    const int count = lumps_->rowCount();
    if (count == 0 || !isVisible()) return {0, -1};
    const int first = rowAt(0);
    if (first < 0) return {0, -1};
    const int last = rowAt(viewport()->height() - 1);
    return {first, last < 0 ? count - 1 : last};
}

void TextureListView::refreshShownRows(bool reload) {
    // Asking the table for places may lay it out again, which comes back here.
    if (refreshingRows_) return;
    refreshingRows_ = true;
    const auto [first, last] = visibleRows();
    for (auto at = nameCells_.begin(); at != nameCells_.end();) {
        if (at->first >= first && at->first <= last) {
            ++at;
            continue;
        }
        if (at->second.task) at->second.task->cancel();
        at = nameCells_.erase(at);
    }
    for (int row = first; row <= last; ++row) {
        const Lump* lump = lumps_->lump(row);
        if (!lump) continue;
        const auto cell = nameCells_.find(row);
        if (reload || cell == nameCells_.end() || cell->second.representedID != lump->id())
            configureThumbnail(row, *lump);
    }
    if (reload) lumps_->announce(first, last);
    refreshingRows_ = false;
}

qreal TextureListView::devicePixelScale() const {
    const QWindow* handle = window()->windowHandle();
    return handle ? handle->devicePixelRatio() : 2.0;
}

void TextureListView::configureThumbnail(int row, const Lump& lump) {
    NameCell& cell = nameCells_[row];
    if (cell.task) cell.task->cancel();
    cell.task.reset();
    if (!lump.payload().isMipTexture()) {
        // The document symbol stands in its place.
        cell.representedID = lump.id();
        cell.image = QImage();
        return;
    }
    // The same texture keeps its picture until the new one comes, so a refresh does not flash.
    if (cell.representedID != lump.id()) cell.image = QImage();
    cell.representedID = lump.id();
    if (!model_) return;
    const CancelToken token;
    cell.task = token;
    const auto pixels = static_cast<std::int64_t>(std::floor(thumbnailPoints * devicePixelScale()));
    if (requestObserver_) requestObserver_(row, lump.id(), pixels);
    model_->thumbnails().thumbnail(lump, pixels, model_->displayRendering(), 0, token, this,
                                   [this, row, id = lump.id(), token](ThumbnailCache::Answer answer) {
                                       // A late answer for a row that now shows another texture, or asks
                                       // again, is dropped.
                                       const auto at = nameCells_.find(row);
                                       if (at == nameCells_.end() || token.isCancelled() ||
                                           at->second.task != token || at->second.representedID != id)
                                           return;
                                       at->second.task.reset();
                                       at->second.image = answer.value_or(QImage());
                                       viewport()->update(visualRect(lumps_->index(row, nameColumn)));
                                   });
}

QImage TextureListView::thumbnail(int row) const {
    const auto at = nameCells_.find(row);
    return at == nameCells_.end() ? QImage() : at->second.image;
}

int TextureListView::pendingThumbnails() const {
    return static_cast<int>(std::count_if(nameCells_.begin(), nameCells_.end(),
                                          [](const auto& entry) { return entry.second.task.has_value(); }));
}

void TextureListView::updateGeometries() {
    QTableView::updateGeometries();
    refreshShownRows(false);
}

void TextureListView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) refreshShownRows(false);
}

void TextureListView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    refreshShownRows(false);
}

void TextureListView::hideEvent(QHideEvent* event) {
    QTableView::hideEvent(event);
    refreshShownRows(false);
}

// Sorting and columns

void TextureListView::syncSortIndicator() {
    if (!model_) return;
    const int section = ListColumn::from(model_->sortOrder()).index();
    const Qt::SortOrder order = model_->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    QHeaderView* header = horizontalHeader();
    if (header->sortIndicatorSection() == section && header->sortIndicatorOrder() == order) return;
    syncingSort_ = true;
    header->setSortIndicator(section, order);
    syncingSort_ = false;
}

void TextureListView::sortIndicatorChangedByUser(int section, Qt::SortOrder order) {
    if (syncingSort_ || !model_) return;
    const auto column = section >= 0 && section < static_cast<int>(ListColumn::allCases.size())
                            ? std::optional(ListColumn::allCases[static_cast<std::size_t>(section)])
                            : std::nullopt;
    const auto sortOrder = column ? column->sortOrder() : std::nullopt;
    // The header moves its indicator on any click: the issues column sorts by nothing, so it goes back.
    if (!sortOrder) return syncSortIndicator();
    const bool ascending = order == Qt::AscendingOrder;
    if (model_->sortOrder() != *sortOrder) model_->setSortOrder(*sortOrder);
    if (model_->sortAscending() != ascending) model_->setSortAscending(ascending);
}

void TextureListView::sectionResized(int section, int, int newSize) {
    if (resizingSection_ || section < 0 || section >= static_cast<int>(ListColumn::allCases.size())) return;
    const ListColumn column = ListColumn::allCases[static_cast<std::size_t>(section)];
    int allowed = std::max(newSize, column.minimumWidth());
    if (const auto maximum = column.maximumWidth()) allowed = std::min(allowed, *maximum);
    if (allowed == newSize) return;
    resizingSection_ = true;
    horizontalHeader()->resizeSection(section, allowed);
    resizingSection_ = false;
}

void TextureListView::fitNameColumn() {
    QHeaderView* header = horizontalHeader();
    int others = 0;
    for (const ListColumn column : ListColumn::allCases) {
        if (column != ListColumn::name) others += header->sectionSize(column.index());
    }
    const int target = std::max(ListColumn(ListColumn::name).minimumWidth(), viewport()->width() - others);
    // Widths are whole points: any change is more than half a point.
    if (target != header->sectionSize(nameColumn)) header->resizeSection(nameColumn, target);
}

// Selection

void TextureListView::syncSelectionFromModel() {
    if (!model_) return;
    const std::vector<int> wanted = BrowserSelection::rows(*lumps_, model_->selection());
    if (wanted == BrowserSelection::selectedRows(*selectionModel())) return;
    syncingSelection_ = true;
    selectionModel()->select(BrowserSelection::rowSelection(*lumps_, wanted),
                             QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
}

void TextureListView::selectionChangedByUser() {
    if (syncingSelection_ || !model_) return;
    DocumentModel::Selection ids =
        BrowserSelection::ids(*lumps_, BrowserSelection::selectedRows(*selectionModel()));
    if (ids != model_->selection()) model_->setSelection(std::move(ids));
}

void TextureListView::select(const UUID& id) {
    if (!model_) return;
    if (model_->selection() != DocumentModel::Selection{id}) model_->setSelection({id});
    const auto row = lumps_->row(id);
    if (!row) return;
    syncSelectionFromModel();
    syncingSelection_ = true;
    selectionModel()->setCurrentIndex(lumps_->index(*row, nameColumn), QItemSelectionModel::NoUpdate);
    syncingSelection_ = false;
    reveal(id);
}

void TextureListView::reveal(const UUID& id) {
    const auto row = lumps_->row(id);
    if (!row) return;
    // Up or down only, as far as needed; the columns stay where they are.
    QScrollBar& bar = *verticalScrollBar();
    const int top = rowViewportPosition(*row);
    const int bottom = top + rowPoints;
    if (top < 0)
        bar.setValue(bar.value() + top);
    else if (bottom > viewport()->height())
        bar.setValue(bar.value() + bottom - viewport()->height());
}

std::shared_ptr<const radidu::GameProfile> TextureListView::draggedGame() const {
    return model_ ? model_->profilePointer() : nullptr;
}

// Edit actions and events

bool TextureListView::validateEditAction(EditAction action) const {
    return actions_->validate(action, selectionModel()->hasSelection());
}

void TextureListView::performEditAction(EditAction action) {
    if (action == EditAction::selectAll)
        selectAll();
    else
        actions_->perform(action);
}

bool TextureListView::event(QEvent* event) {
    // The browser's own keys come before the menus' shortcuts.
    if (event->type() == QEvent::ShortcutOverride &&
        BrowserActions::consumes(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

bool TextureListView::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) fitNameColumn();
    return handled;
}

void TextureListView::keyPressEvent(QKeyEvent* event) {
    if (actions_->handleKeyDown(*event)) {
        event->accept();
        return;
    }
    // Reached without a menu to take them: the table would copy the cells as text.
    for (const auto& [keys, action] :
         {std::pair{QKeySequence::Copy, EditAction::copy}, std::pair{QKeySequence::Cut, EditAction::cut},
          std::pair{QKeySequence::Paste, EditAction::paste}}) {
        if (event->matches(keys)) {
            if (validateEditAction(action)) performEditAction(action);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TextureListView::contextMenuEvent(QContextMenuEvent* event) {
    int row = -1;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        row = rowAt(event->pos().y());
        // Below the rows: no menu.
        if (row < 0) return;
        // A row not selected is selected alone first, as the user's own selection.
        if (!selectionModel()->isRowSelected(row))
            selectionModel()->setCurrentIndex(lumps_->index(row, nameColumn),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    } else {
        const std::vector<int> selected = BrowserSelection::selectedRows(*selectionModel());
        if (selected.empty()) return;
        row = currentIndex().isValid() && selectionModel()->isRowSelected(currentIndex().row())
                  ? currentIndex().row()
                  : selected.front();
        reveal(lumps_->lump(row)->id());
        at = viewport()->mapToGlobal(visualRect(lumps_->index(row, nameColumn)).center());
    }
    QMenu* menu = actions_->contextMenu(this);
    menu->setObjectName(QStringLiteral("textureContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    event->accept();
}

void TextureListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const int row = rowAt(event->position().toPoint().y());
    if (const Lump* lump = row >= 0 ? lumps_->lump(row) : nullptr) actions_->open(lump->id());
}

void TextureListView::startDrag(Qt::DropActions) {
    const std::vector<int> rows = BrowserSelection::selectedRows(*selectionModel());
    std::vector<Lump> lumps = BrowserSelection::lumps(*lumps_, rows);
    if (lumps.empty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(actions_->dragData(lumps));
    // The first row's name cell as it is drawn, for the drag image.
    const QModelIndex index = lumps_->index(rows.front(), nameColumn);
    const QRect cell = visualRect(index);
    const qreal scale = devicePixelRatioF();
    QPixmap image(cell.size() * scale);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(QPoint(), cell.size());
    option.state |= QStyle::State_Selected;
    cells_->paint(&painter, option, index);
    painter.end();
    drag->setPixmap(image);
    actions_->setDraggedLumps(std::move(lumps));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    actions_->setDraggedLumps({});
}

} // namespace texelforge
