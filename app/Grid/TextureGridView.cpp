/*
 * Shows the visible lumps of a document model as a wrapping grid of tiles of one size, and hands
 * selection, keys, context menu, edit actions and drag to support_. Only tiles that meet the
 * viewport have an entry in items_: refreshShownTiles, run after each layout, scroll, show and
 * hide, drops the entries of tiles that left and configures those that arrived. Configuring a
 * texture tile sends a numbered, cancellable request to the model's thumbnail cache. The answer
 * comes back through finishThumbnail, where the tile's item accepts or refuses it before the tile
 * is repainted. The delegate gets each tile's picture from thumbnail().
 */
#include "Grid/TextureGridView.h"

#include "Browser/BrowserSelection.h"
#include "Support/AppSettings.h"
#include "Support/PerformanceLog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

TextureGridView::TextureGridView(DocumentModel& model, QWidget* parent)
    : QListView(parent), lumps_(new VisibleLumpsModel(model, this)), delegate_(new TextureItemDelegate(this)),
      support_(*this, model, *lumps_) {
    setObjectName(QStringLiteral("textureGrid"));
    //: Accessibility label of the texture browser
    setAccessibleName(tr("Textures"));

    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setWordWrap(false);
    // The list view puts its spacing around the tiles too; the viewport's margins make up the rest.
    setSpacing(tileSpacing);
    // For example, with a side margin of 20 and a spacing of 8, the viewport margin is 12 and the
    // list view's own 8 brings the first tile to 20; the bottom uses the side margin too.
    setViewportMargins(sideMargin - tileSpacing, topMargin - tileSpacing, sideMargin - tileSpacing,
                       sideMargin - tileSpacing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);

    // The delegate draws from items_, so a tile without an entry, or one still waiting, is drawn
    // with an empty image.
    delegate_->setThumbnailLookup([this](const QModelIndex& index) { return thumbnail(index); });
    setItemDelegate(delegate_);
    setModel(lumps_);

    support_.start([this] { updateFromModel(); });
    // A change of the stored size only schedules an update; updateFromModel reads and clamps the
    // new value.
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == AppSettings::Keys::thumbnailSize) support_.scheduleUpdate();
    });
    updateFromModel();
}

// Each outstanding request of a shown tile is cancelled before items_ goes with the view.
TextureGridView::~TextureGridView() {
    for (auto& [id, item] : items_)
        item.cancelThumbnailTask();
}

double TextureGridView::thumbnailSize(double stored) {
    // A stored NaN or infinity falls back to the default; any finite value is held between the
    // minimum and the maximum, so one below the minimum becomes the minimum.
    if (!std::isfinite(stored)) return defaultThumbnailSize;
    return std::clamp(stored, minimumThumbnailSize, maximumThumbnailSize);
}

// Following the model

void TextureGridView::updateFromModel() {
    // When beginUpdate refuses, nothing changes and finishUpdate is not called; the two are paired
    // only for an update that went ahead.
    if (!support_.beginUpdate()) return;

    // Every shown tile asks again when what is drawn changes: the game, the gamma, the decal flag or the
    // tile size. Only the first display key is just stored.
    bool redrawAll = support_.displayChanged();

    const double size = thumbnailSize(AppSettings::thumbnailSize());
    if (size != thumbnailSize_) {
        thumbnailSize_ = size;
        delegate_->setThumbnailSize(size);
        redrawAll = true;
    }

    const bool newLumps = support_.applyVisibleLumps(true);
    if (support_.issuesChanged()) lumps_->refreshIssues();

    // Tiles that came into view ask once; of those that stay, all ask again after a change of what is
    // drawn, and otherwise those whose name or pixels changed.
    const auto arrived = refreshShownTiles();
    if (redrawAll || newLumps) {
        // The ids are collected first, so configure, which reaches items through items_[id], never
        // runs while items_ is being iterated.
        std::vector<UUID> again;
        for (const auto& [id, item] : items_) {
            if (arrived.contains(id)) continue;
            if (!redrawAll) {
                const Lump* before = lumps_->previousLump(id);
                const Lump* now = lumps_->lump(id);
                // A tile is left alone only when both the old and the new lump exist with the same
                // name and payload; a lump with no previous value is asked again.
                if (before && now && before->name() == now->name() && before->payload() == now->payload())
                    continue;
            }
            again.push_back(id);
        }
        for (const UUID& id : again)
            configure(id);
    }

    support_.finishUpdate();
}

// Shown tiles and their thumbnails

std::vector<UUID> TextureGridView::visibleIDs() const {
    std::vector<UUID> ids;
    const int count = lumps_->rowCount();
    if (count == 0 || !isVisible()) return ids;
    const QRect area = viewport()->rect();
    // Tiles come line by line, all of one size: only the lines that meet the viewport are looked at.
    const QRect first = rectForIndex(lumps_->index(0, 0));
    int columns = 1;
    while (columns < count && rectForIndex(lumps_->index(columns, 0)).top() == first.top())
        ++columns;
    const int lineHeight = count > columns ? rectForIndex(lumps_->index(columns, 0)).top() - first.top() : 0;
    int begin = 0, end = count;
    if (lineHeight > 0) {
        const int top = verticalOffset() + area.top() - first.top();
        const int bottom = verticalOffset() + area.bottom() - first.top();
        begin = std::clamp((top / lineHeight - 1) * columns, 0, count);
        end = std::clamp((bottom / lineHeight + 2) * columns, 0, count);
    }
    for (int row = begin; row < end; ++row) {
        if (visualRect(lumps_->index(row, 0)).intersects(area))
            ids.push_back(lumps_->lumps()[static_cast<std::size_t>(row)].id());
    }
    return ids;
}

std::vector<UUID> TextureGridView::shownIDs() const {
    // In model order, and only the lumps whose tile has an entry in items_.
    std::vector<UUID> ids;
    for (const auto& lump : lumps_->lumps()) {
        if (items_.contains(lump.id())) ids.push_back(lump.id());
    }
    return ids;
}

const TextureItem* TextureGridView::item(const UUID& id) const {
    const auto at = items_.find(id);
    return at == items_.end() ? nullptr : &at->second;
}

int TextureGridView::pendingThumbnails() const {
    // Counts the entries whose thumbnailTask is set, that is, requests not yet answered or
    // cancelled.
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [](const auto& entry) { return entry.second.thumbnailTask; }));
}

std::unordered_set<UUID> TextureGridView::refreshShownTiles() {
    // Holds the ids configured in this pass, for updateFromModel to skip.
    std::unordered_set<UUID> arrived;
    // Asking the layout for places may lay out again, which comes back here.
    if (refreshingTiles_) return arrived;
    refreshingTiles_ = true;
    std::unordered_set<UUID> visible;
    for (const UUID& id : visibleIDs())
        visible.insert(id);
    // Tiles that left: their request is cancelled ("thumb_cancelled" when its answer comes) and their
    // picture goes.
    for (auto at = items_.begin(); at != items_.end();) {
        if (visible.contains(at->first)) {
            ++at;
            continue;
        }
        at->second.prepareForReuse();
        at = items_.erase(at);
    }
    // A hidden view has no visible ids, so hiding drops every entry and cancels each of their
    // requests.
    for (const UUID& id : visible) {
        if (items_.contains(id)) continue;
        arrived.insert(id);
        configure(id);
    }
    refreshingTiles_ = false;
    return arrived;
}

qreal TextureGridView::devicePixelScale() const {
    return support_.devicePixelScale();
}

void TextureGridView::configure(const UUID& id) {
    // A lump that left the model, or a model that is gone, leaves the tile without a new entry or
    // request.
    const Lump* lump = lumps_->lump(id);
    DocumentModel* model = support_.model();
    if (!lump || !model) return;
    TextureItem& item = items_[id];
    // A lump that is not a mip texture gets no request: its item is cleared, marked as showing
    // this id, and its tile redrawn without a picture.
    if (!lump->payload().isMipTexture()) {
        item.prepareForReuse();
        item.representedID = id;
        updateTile(id);
        return;
    }
    // Device pixels, rounded down; for example, a size of 96 on a 1.5 scale screen asks for 144.
    const auto pixels = static_cast<std::int64_t>(std::floor(thumbnailSize_ * devicePixelScale()));
    // Each request takes a new number from the view's counter. The item keeps it with the token,
    // so an answer to an older request for the same tile can be told apart.
    const std::int64_t number = ++thumbnailRequests_;
    const CancelToken token = item.beginThumbnailTask(id, number);
    if (requestObserver_) requestObserver_(id, pixels, number);
    model->thumbnails().thumbnail(*lump, pixels, model->displayRendering(), number, token, this,
                                  [this, id, token, number](ThumbnailCache::Answer answer) {
                                      finishThumbnail(id, token, number, answer);
                                  });
}

void TextureGridView::finishThumbnail(const UUID& id, const CancelToken& token, std::int64_t number,
                                      const std::optional<QImage>& answer) {
    // An answer for a tile that has left view finds no entry and is only logged with its request
    // number.
    const auto at = items_.find(id);
    if (at == items_.end()) {
        PerformanceLog::event("thumb_cancelled", {{"r", qint64(number)}});
        return;
    }
    // The item checks the token and the number against its current request; the tile is repainted
    // only when it takes the answer.
    if (at->second.finishThumbnailTask(token, id, number, answer)) updateTile(id);
}

void TextureGridView::updateTile(const UUID& id) {
    // Repaints only that tile's rectangle, and nothing when the lump has no row.
    if (const auto row = lumps_->row(id)) viewport()->update(visualRect(lumps_->index(*row, 0)));
}

QImage TextureGridView::thumbnail(const QModelIndex& index) const {
    const Lump* lump = lumps_->lump(index);
    // Empty for an index with no lump or a lump whose tile has no entry.
    if (!lump) return {};
    const auto at = items_.find(lump->id());
    return at == items_.end() ? QImage() : at->second.thumbnail;
}

void TextureGridView::updateGeometries() {
    // The base class lays out first, so visibleIDs sees the new tile places.
    QListView::updateGeometries();
    refreshShownTiles();
}

void TextureGridView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    refreshShownTiles();
}

void TextureGridView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    refreshShownTiles();
}

void TextureGridView::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    refreshShownTiles();
}

// Selection

void TextureGridView::select(const UUID& id) {
    DocumentModel* model = support_.model();
    if (!model) return;
    // The model's selection is set only when it differs. A lump with no row in this view is still
    // selected in the model, but nothing is synced or scrolled.
    if (model->selection() != DocumentModel::Selection{id}) model->setSelection({id});
    const auto row = lumps_->row(id);
    if (!row) return;
    const QModelIndex index = lumps_->index(*row, 0);
    support_.syncSelectionFromModel();
    support_.makeCurrent(index);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TextureGridView::reveal(const UUID& id) {
    // Unlike select, the selection stays as it is; support_ is told the row before the view
    // scrolls to it.
    const auto row = lumps_->row(id);
    if (!row) return;
    support_.revealing(*row);
    scrollTo(lumps_->index(*row, 0), QAbstractItemView::EnsureVisible);
}

std::shared_ptr<const radidu::GameProfile> TextureGridView::draggedGame() const {
    return support_.game();
}

// Edit actions and events

bool TextureGridView::validateEditAction(EditAction action) const {
    // Whether any tile is selected is passed along.
    return actions().validate(action, !selectionModel()->selection().isEmpty());
}

void TextureGridView::performEditAction(EditAction action) {
    support_.performEditAction(action);
}

bool TextureGridView::event(QEvent* event) {
    // A shortcut support_ takes never reaches the list view.
    return BrowserViewSupport::takeShortcut(*event) || QListView::event(event);
}

void TextureGridView::keyPressEvent(QKeyEvent* event) {
    if (support_.takeKey(*event)) return;
    // The list view handles a translated copy, so its acceptance is copied back to the original
    // event.
    QKeyEvent key = BrowserViewSupport::rowKey(*event);
    QListView::keyPressEvent(&key);
    event->setAccepted(key.isAccepted());
}

void TextureGridView::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());
        // Outside every tile: no menu.
        if (!index.isValid()) return;
        // A click on a tile not selected selects it alone, as the user's own selection.
        if (!selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        // From the keyboard, the menu belongs to the current tile if it is selected, else to the
        // selected tile with the lowest row. It opens at that tile's centre after scrolling it
        // into view, and with nothing selected there is no menu.
        index = currentIndex();
        if (!index.isValid() || !selectionModel()->isSelected(index)) {
            const QModelIndexList selected = selectionModel()->selectedIndexes();
            if (selected.isEmpty()) return;
            index = *std::min_element(
                selected.begin(), selected.end(),
                [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        }
        scrollTo(index);
        at = viewport()->mapToGlobal(visualRect(index).center());
    }
    support_.popUpContextMenu(at);
    event->accept();
}

void TextureGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    // Once the base class has handled the double click, the lump under the pointer is opened; a
    // double click between tiles opens nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (const Lump* lump = index.isValid() ? lumps_->lump(index) : nullptr) actions().open(lump->id());
}

void TextureGridView::startDrag(Qt::DropActions) {
    // The drop actions passed in are not used. The dragged lumps are those of the selected rows,
    // and with none no drag starts.
    std::vector<Lump> lumps =
        BrowserSelection::lumps(*lumps_, BrowserSelection::selectedRows(*selectionModel()));
    if (lumps.empty()) return;
    QPixmap image;
    std::optional<QPoint> hotSpot;
    if (const auto first = lumps_->row(lumps.front().id())) {
        // The first tile as it is drawn, for the drag image.
        const QModelIndex index = lumps_->index(*first, 0);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        image = support_.dragImage(*delegate_, option, index);
        // Cursor in widget coordinates, less the viewport's place gives viewport coordinates, less
        // the tile's corner gives the offset inside the tile. With the viewport at (0,0), a cursor
        // at (150,90) over a tile at (100,50) gives (50,40).
        hotSpot =
            mapFromGlobal(QCursor::pos()) - viewport()->geometry().topLeft() - visualRect(index).topLeft();
    }
    // When the first lump has no row, the drag goes ahead with an empty image and no hot spot.
    support_.drag(std::move(lumps), image, hotSpot);
}

} // namespace texelforge
