#include "List/TextureListView.h"

#include "Browser/BrowserSelection.h"
#include "Style/FocusFrame.h"

#include "RADIdu/Games/AnimationFrame.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {
constexpr int nameColumn = ListColumn(ListColumn::name).index();
} // namespace

TextureListView::TextureListView(DocumentModel& model, QWidget* parent)
    : QTableView(parent), lumps_(new ListTableModel(model, this)), cells_(new ListCellView(this)),
      support_(*this, model, *lumps_) {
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

    support_.start([this] { updateFromModel(); },
                   {&DocumentModel::sortOrderChanged, &DocumentModel::sortAscendingChanged});
    updateFromModel();
}

TextureListView::~TextureListView() {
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
    for (const ListColumn column : ListColumn::allCases)
        header->setSectionResizeMode(column.index(),
                                     column.isResizable() ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The model sorts; the header only shows its order and reports clicks.
    setSortingEnabled(false);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &TextureListView::sortIndicatorChangedByUser);
    connect(header, &QHeaderView::sectionResized, this, &TextureListView::sectionResized);
    fitColumnsToFont();
}

int TextureListView::fittedWidth(ListColumn column) const {
    int width = column.width();
    if (column == ListColumn::issues) return width;
    if (column == ListColumn::name) {
        // The least that shows a name as long as the game allows beside its thumbnail; the column fills
        // the room left over it.
        const DocumentModel* model = support_.model();
        const auto length = static_cast<qsizetype>(model ? model->profile().maxNameLength() : 15);
        const qreal name =
            QFontMetricsF(ListCellView::nameFont()).horizontalAdvance(QString(length, QLatin1Char('W')));
        return std::max(column.minimumWidth(),
                        static_cast<int>(std::ceil(2 * ListCellView::inset + ListCellView::thumbnailSide +
                                                   ListCellView::labelGap + name)));
    }
    // The header's text beside the sort indicator, as the style lays them out.
    width = std::max(width, horizontalHeader()->sectionSizeHint(column.index()));
    QStringList samples;
    switch (column.value()) {
    case ListColumn::position:
        samples = {QStringLiteral("9999")};
        break;
    case ListColumn::dimensions:
        samples = {QStringLiteral("1024 × 1024")};
        break;
    case ListColumn::colors:
        samples = {QStringLiteral("256")};
        break;
    case ListColumn::size:
        for (const std::int64_t bytes : {999, 999'000, 99'900'000})
            samples.push_back(texelforgekit::LumpDescription::byteCount(bytes));
        break;
    case ListColumn::kind:
        samples = kindSamples();
        break;
    default:
        break;
    }
    const QFontMetricsF metrics(font());
    for (const QString& sample : samples)
        width = std::max(width, static_cast<int>(std::ceil(metrics.horizontalAdvance(sample) +
                                                           2 * ListCellView::textInset(font()))));
    return width;
}

QStringList TextureListView::kindSamples() {
    // Every title a surface has, with each frame's digit: "Alternate animation (frame 0)" is the longest in
    // English, another language may have another.
    QStringList titles;
    for (const auto kind :
         {radidu::SurfaceKind::solid, radidu::SurfaceKind::liquid, radidu::SurfaceKind::sky,
          radidu::SurfaceKind::animated, radidu::SurfaceKind::alternateAnimated,
          radidu::SurfaceKind::randomTiled, radidu::SurfaceKind::transparent, radidu::SurfaceKind::other}) {
        for (const bool translucent : {false, true}) {
            titles.push_back(
                texelforgekit::LumpDescription::kindTitle(kind, std::nullopt, translucent, false));
            for (std::int64_t index = 0; index <= 9; ++index)
                titles.push_back(texelforgekit::LumpDescription::kindTitle(
                    kind, radidu::AnimationFrame{{}, radidu::AnimationFrame::Variant::normal, index},
                    translucent, false));
        }
    }
    titles.push_back(
        texelforgekit::LumpDescription::kindTitle(radidu::SurfaceKind::solid, std::nullopt, false, true));
    titles.removeDuplicates();
    return titles;
}

void TextureListView::fitColumnsToFont() {
    QHeaderView* header = horizontalHeader();
    fittingColumns_ = true;
    for (const ListColumn column : ListColumn::allCases)
        if (column != ListColumn::name) header->resizeSection(column.index(), fittedWidth(column));
    fittingColumns_ = false;
    kindResizedByHand_ = false;
    fitNameColumn();
}

int TextureListView::leastKindWidth() const {
    const ListColumn kind = ListColumn::kind;
    return std::max(kind.minimumWidth(), horizontalHeader()->sectionSizeHint(kind.index()));
}

void TextureListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitColumnsToFont();
}

// Following the model

void TextureListView::updateFromModel() {
    DocumentModel* model = support_.beginUpdate();
    if (!model) return;
    syncSortIndicator();

    // Shown rows are filled again for a new game, gamma or decal flag; only the first key is just stored.
    bool reload = support_.displayChanged();
    if (support_.applyVisibleLumps(false)) {
        lumps_->setPositions(model->container());
        reload = true;
    }
    if (support_.issuesChanged()) {
        lumps_->forgetContents();
        reload = true;
    }
    refreshShownRows(reload);

    support_.finishUpdate();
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
    return support_.devicePixelScale();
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
    DocumentModel* model = support_.model();
    if (!model) return;
    const CancelToken token;
    cell.task = token;
    const auto pixels = static_cast<std::int64_t>(std::floor(thumbnailPoints * devicePixelScale()));
    if (requestObserver_) requestObserver_(row, lump.id(), pixels);
    model->thumbnails().thumbnail(lump, pixels, model->displayRendering(), 0, token, this,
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
    const DocumentModel* model = support_.model();
    if (!model) return;
    const int section = ListColumn::from(model->sortOrder()).index();
    const Qt::SortOrder order = model->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    QHeaderView* header = horizontalHeader();
    if (header->sortIndicatorSection() == section && header->sortIndicatorOrder() == order) return;
    syncingSort_ = true;
    header->setSortIndicator(section, order);
    syncingSort_ = false;
}

void TextureListView::sortIndicatorChangedByUser(int section, Qt::SortOrder order) {
    DocumentModel* model = support_.model();
    if (syncingSort_ || !model) return;
    const auto column = section >= 0 && section < static_cast<int>(ListColumn::allCases.size())
                            ? std::optional(ListColumn::allCases[static_cast<std::size_t>(section)])
                            : std::nullopt;
    const auto sortOrder = column ? column->sortOrder() : std::nullopt;
    // The header moves its indicator on any click: the issues column sorts by nothing, so it goes back.
    if (!sortOrder) return syncSortIndicator();
    const bool ascending = order == Qt::AscendingOrder;
    if (model->sortOrder() != *sortOrder) model->setSortOrder(*sortOrder);
    if (model->sortAscending() != ascending) model->setSortAscending(ascending);
}

void TextureListView::sectionResized(int section, int, int newSize) {
    if (resizingSection_ || fittingColumns_ || section < 0 ||
        section >= static_cast<int>(ListColumn::allCases.size()))
        return;
    const ListColumn column = ListColumn::allCases[static_cast<std::size_t>(section)];
    // The person's width for the surface is kept as it is when the room changes.
    if (column == ListColumn::kind) kindResizedByHand_ = true;
    int allowed = std::max(newSize, column == ListColumn::name ? fittedWidth(column) : column.minimumWidth());
    if (const auto maximum = column.maximumWidth()) allowed = std::min(allowed, *maximum);
    if (allowed == newSize) return;
    resizingSection_ = true;
    horizontalHeader()->resizeSection(section, allowed);
    resizingSection_ = false;
}

void TextureListView::fitNameColumn() {
    QHeaderView* header = horizontalHeader();
    const int kind = ListColumn(ListColumn::kind).index();
    int others = 0;
    for (const ListColumn column : ListColumn::allCases) {
        if (column != ListColumn::name && column != ListColumn::kind)
            others += header->sectionSize(column.index());
    }
    const int room = viewport()->width() - others;
    const int leastName = fittedWidth(ListColumn::name);
    int kindWidth = header->sectionSize(kind);
    if (!kindResizedByHand_) {
        // Where the columns would not all fit, the surface gives first, down to its header, so that every
        // column shows whole and the names stay whole: its longest titles are then shortened. Where even
        // that is not enough the table scrolls sideways anyway, and the surface takes its whole width again.
        const int wanted = fittedWidth(ListColumn::kind);
        const int left = room - leastName;
        kindWidth = left >= std::min(wanted, leastKindWidth()) && left < wanted ? left : wanted;
    }
    const int name = std::max(leastName, room - kindWidth);
    // Widths are whole points: any change is more than half a point.
    fittingColumns_ = true;
    if (kindWidth != header->sectionSize(kind)) header->resizeSection(kind, kindWidth);
    if (name != header->sectionSize(nameColumn)) header->resizeSection(nameColumn, name);
    fittingColumns_ = false;
}

// Selection

void TextureListView::select(const UUID& id) {
    DocumentModel* model = support_.model();
    if (!model) return;
    if (model->selection() != DocumentModel::Selection{id}) model->setSelection({id});
    const auto row = lumps_->row(id);
    if (!row) return;
    support_.syncSelectionFromModel();
    support_.makeCurrent(lumps_->index(*row, nameColumn));
    reveal(id);
}

void TextureListView::reveal(const UUID& id) {
    const auto row = lumps_->row(id);
    if (!row) return;
    support_.revealing(*row);
    scrollTo(lumps_->index(*row, nameColumn), EnsureVisible);
}

void TextureListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    // Up or down only, as far as needed: sideways the table stays where the person put it, so that no
    // key and no click slides the names out of view.
    const int top = rowViewportPosition(index.row());
    const int height = rowHeight(index.row());
    const int room = viewport()->height();
    int by = 0;
    switch (hint) {
    case EnsureVisible:
        if (top < 0 || height > room)
            by = top;
        else if (top + height > room)
            by = top + height - room;
        break;
    case PositionAtTop:
        by = top;
        break;
    case PositionAtBottom:
        by = top + height - room;
        break;
    case PositionAtCenter:
        by = top + (height - room) / 2;
        break;
    }
    if (by != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
}

QModelIndex TextureListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // The keys go from texture to texture, as in the grid; a column is no place of its own for them, and
    // the keyboard stays on the names.
    const int rows = lumps_->rowCount();
    switch (action) {
    case MoveHome:
        return rows > 0 ? lumps_->index(0, nameColumn) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? lumps_->index(rows - 1, nameColumn) : QModelIndex();
    case MoveLeft:
    case MoveRight:
        return currentIndex();
    default:
        break;
    }
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    return moved.isValid() ? moved.siblingAtColumn(nameColumn) : moved;
}

std::shared_ptr<const radidu::GameProfile> TextureListView::draggedGame() const {
    return support_.game();
}

// Edit actions and events

bool TextureListView::validateEditAction(EditAction action) const {
    return actions().validate(action, selectionModel()->hasSelection());
}

void TextureListView::performEditAction(EditAction action) {
    support_.performEditAction(action);
}

bool TextureListView::event(QEvent* event) {
    return BrowserViewSupport::takeShortcut(*event) || QTableView::event(event);
}

bool TextureListView::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) fitNameColumn();
    return handled;
}

void TextureListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // Rows are selected whole: the keyboard's frame goes round the current row, not one cell.
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid()) return;
    const QRect cell = visualRect(current);
    const QRect row(-horizontalOffset(), cell.top(), horizontalHeader()->length(), cell.height());
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(viewport());
    FocusFrame::paint(painter, option, row, selectionModel()->isRowSelected(current.row(), QModelIndex()));
}

void TextureListView::keyPressEvent(QKeyEvent* event) {
    if (support_.takeKey(*event)) return;
    QKeyEvent key = BrowserViewSupport::rowKey(*event);
    QTableView::keyPressEvent(&key);
    event->setAccepted(key.isAccepted());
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
    support_.popUpContextMenu(at);
    event->accept();
}

void TextureListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const int row = rowAt(event->position().toPoint().y());
    if (const Lump* lump = row >= 0 ? lumps_->lump(row) : nullptr) actions().open(lump->id());
}

void TextureListView::startDrag(Qt::DropActions) {
    const std::vector<int> rows = BrowserSelection::selectedRows(*selectionModel());
    std::vector<Lump> lumps = BrowserSelection::lumps(*lumps_, rows);
    if (lumps.empty()) return;
    // The first row's name cell as it is drawn, for the drag image.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    support_.drag(std::move(lumps),
                  support_.dragImage(*cells_, option, lumps_->index(rows.front(), nameColumn)));
}

} // namespace texelforge
