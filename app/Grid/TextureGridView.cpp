#include "Grid/TextureGridView.h"

#include "App/AppSettings.h"
#include "App/PerformanceLog.h"
#include "Browser/BrowserSelection.h"

#include <QContextMenuEvent>
#include <QDrag>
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

TextureGridView::TextureGridView(DocumentModel& model, QWidget* parent)
    : QListView(parent), model_(&model), lumps_(new VisibleLumpsModel(model, this)),
      delegate_(new TextureItemDelegate(this)), actions_(new BrowserActions(model, this)) {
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

    delegate_->setThumbnailLookup([this](const QModelIndex& index) { return thumbnail(index); });
    setItemDelegate(delegate_);
    setModel(lumps_);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TextureGridView::selectionChangedByUser);

    actions_->setBrowser(this);
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(0);
    connect(&updateTimer_, &QTimer::timeout, this, &TextureGridView::updateFromModel);
    connectModel();
    updateFromModel();
}

TextureGridView::~TextureGridView() {
    actions_->setBrowser(nullptr);
    for (auto& [id, item] : items_)
        item.cancelThumbnailTask();
}

double TextureGridView::thumbnailSize(double stored) {
    if (!std::isfinite(stored)) return defaultThumbnailSize;
    return std::clamp(stored, minimumThumbnailSize, maximumThumbnailSize);
}

void TextureGridView::connectModel() {
    DocumentModel& model = *model_;
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::selectionChanged,
                              &DocumentModel::issuesVersionChanged, &DocumentModel::profileChanged,
                              &DocumentModel::viewGammaChanged, &DocumentModel::renderingChanged})
        connect(&model, signal, this, &TextureGridView::scheduleUpdate);
    connect(&model.gridCommands(), &CommandChannelSignals::sentChanged, this,
            &TextureGridView::scheduleUpdate);
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == AppSettings::Keys::thumbnailSize) scheduleUpdate();
    });
}

void TextureGridView::scheduleUpdate() {
    if (!updateTimer_.isActive()) updateTimer_.start();
}

// Following the model

void TextureGridView::updateFromModel() {
    updateTimer_.stop();
    if (!model_) return;
    DocumentModel& model = *model_;

    // Every shown tile asks again when what is drawn changes: the game, the gamma, the decal flag or the
    // tile size. Only the first display key is just stored.
    bool redrawAll = false;
    const DocumentModel::DisplayKey key = model.displayKey();
    if (display_ && *display_ != key) redrawAll = true;
    display_ = key;

    const double size = thumbnailSize(AppSettings::thumbnailSize());
    if (size != thumbnailSize_) {
        thumbnailSize_ = size;
        delegate_->setThumbnailSize(size);
        redrawAll = true;
    }

    const bool newLumps = model.visibleLumpsVersion() != lumpsVersion_;
    if (newLumps) {
        lumpsVersion_ = model.visibleLumpsVersion();
        // Rows leaving the view take their selection with them; the model has narrowed its own already.
        syncingSelection_ = true;
        lumps_->setLumps(model.visibleLumps());
        syncingSelection_ = false;
    }

    if (model.issuesVersion() != issuesVersion_) {
        issuesVersion_ = model.issuesVersion();
        lumps_->refreshIssues();
    }

    // Tiles that came into view ask once; of those that stay, all ask again after a change of what is
    // drawn, and otherwise those whose name or pixels changed.
    const auto arrived = refreshShownTiles();
    if (redrawAll || newLumps) {
        std::vector<UUID> again;
        for (const auto& [id, item] : items_) {
            if (arrived.contains(id)) continue;
            if (!redrawAll) {
                const Lump* before = lumps_->previousLump(id);
                const Lump* now = lumps_->lump(id);
                if (before && now && before->name() == now->name() && before->payload() == now->payload())
                    continue;
            }
            again.push_back(id);
        }
        for (const UUID& id : again)
            configure(id);
    }

    syncSelectionFromModel();
    actions_->run(model.gridCommands().take());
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
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [](const auto& entry) { return entry.second.thumbnailTask; }));
}

std::unordered_set<UUID> TextureGridView::refreshShownTiles() {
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
    for (const UUID& id : visible) {
        if (items_.contains(id)) continue;
        arrived.insert(id);
        configure(id);
    }
    refreshingTiles_ = false;
    return arrived;
}

qreal TextureGridView::devicePixelScale() const {
    const QWindow* handle = window()->windowHandle();
    return handle ? handle->devicePixelRatio() : 2.0;
}

void TextureGridView::configure(const UUID& id) {
    const Lump* lump = lumps_->lump(id);
    if (!lump || !model_) return;
    TextureItem& item = items_[id];
    if (!lump->payload().isMipTexture()) {
        item.prepareForReuse();
        item.representedID = id;
        updateTile(id);
        return;
    }
    const auto pixels = static_cast<std::int64_t>(std::floor(thumbnailSize_ * devicePixelScale()));
    const std::int64_t number = ++thumbnailRequests_;
    const CancelToken token = item.beginThumbnailTask(id, number);
    if (requestObserver_) requestObserver_(id, pixels, number);
    model_->thumbnails().thumbnail(*lump, pixels, model_->displayRendering(), number, token, this,
                                   [this, id, token, number](ThumbnailCache::Answer answer) {
                                       finishThumbnail(id, token, number, answer);
                                   });
}

void TextureGridView::finishThumbnail(const UUID& id, const CancelToken& token, std::int64_t number,
                                      const std::optional<QImage>& answer) {
    const auto at = items_.find(id);
    if (at == items_.end()) {
        PerformanceLog::event("thumb_cancelled", {{"r", qint64(number)}});
        return;
    }
    if (at->second.finishThumbnailTask(token, id, number, answer)) updateTile(id);
}

void TextureGridView::updateTile(const UUID& id) {
    if (const auto row = lumps_->row(id)) viewport()->update(visualRect(lumps_->index(*row, 0)));
}

QImage TextureGridView::thumbnail(const QModelIndex& index) const {
    const Lump* lump = lumps_->lump(index);
    if (!lump) return {};
    const auto at = items_.find(lump->id());
    return at == items_.end() ? QImage() : at->second.thumbnail;
}

void TextureGridView::updateGeometries() {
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

void TextureGridView::syncSelectionFromModel() {
    if (!model_) return;
    // Ids the grid does not show stay in the model's selection only.
    const std::vector<int> wanted = BrowserSelection::rows(*lumps_, model_->selection());
    if (wanted == BrowserSelection::selectedRows(*selectionModel())) return;
    syncingSelection_ = true;
    selectionModel()->select(BrowserSelection::rowSelection(*lumps_, wanted),
                             QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
}

void TextureGridView::selectionChangedByUser() {
    if (syncingSelection_ || !model_) return;
    DocumentModel::Selection ids =
        BrowserSelection::ids(*lumps_, BrowserSelection::selectedRows(*selectionModel()));
    if (ids != model_->selection()) model_->setSelection(std::move(ids));
}

bool TextureGridView::hasSelectedRows() const {
    return !selectionModel()->selection().isEmpty();
}

void TextureGridView::select(const UUID& id) {
    if (!model_) return;
    if (model_->selection() != DocumentModel::Selection{id}) model_->setSelection({id});
    const auto row = lumps_->row(id);
    if (!row) return;
    const QModelIndex index = lumps_->index(*row, 0);
    syncingSelection_ = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TextureGridView::reveal(const UUID& id) {
    if (const auto row = lumps_->row(id)) scrollTo(lumps_->index(*row, 0), QAbstractItemView::EnsureVisible);
}

std::shared_ptr<const radidu::GameProfile> TextureGridView::draggedGame() const {
    return model_ ? model_->profilePointer() : nullptr;
}

// Edit actions and events

bool TextureGridView::validateEditAction(EditAction action) const {
    return actions_->validate(action, hasSelectedRows());
}

void TextureGridView::performEditAction(EditAction action) {
    if (action == EditAction::selectAll)
        selectAll();
    else
        actions_->perform(action);
}

bool TextureGridView::event(QEvent* event) {
    // The browser's own keys come before the menus' shortcuts.
    if (event->type() == QEvent::ShortcutOverride &&
        BrowserActions::consumes(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void TextureGridView::keyPressEvent(QKeyEvent* event) {
    if (actions_->handleKeyDown(*event)) {
        event->accept();
        return;
    }
    // Reached without a menu to take them: the list view would copy the names as text.
    for (const auto& [keys, action] :
         {std::pair{QKeySequence::Copy, EditAction::copy}, std::pair{QKeySequence::Cut, EditAction::cut},
          std::pair{QKeySequence::Paste, EditAction::paste}}) {
        if (event->matches(keys)) {
            if (validateEditAction(action)) performEditAction(action);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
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
    QMenu* menu = actions_->contextMenu(this);
    menu->setObjectName(QStringLiteral("textureContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    event->accept();
}

void TextureGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (const Lump* lump = index.isValid() ? lumps_->lump(index) : nullptr) actions_->open(lump->id());
}

void TextureGridView::startDrag(Qt::DropActions) {
    std::vector<Lump> lumps =
        BrowserSelection::lumps(*lumps_, BrowserSelection::selectedRows(*selectionModel()));
    if (lumps.empty()) return;
    const auto first = lumps_->row(lumps.front().id());
    auto* drag = new QDrag(this);
    drag->setMimeData(actions_->dragData(lumps));
    if (first) {
        // The first tile as it is drawn, for the drag image.
        const QModelIndex index = lumps_->index(*first, 0);
        const QRect tile = visualRect(index);
        const qreal scale = devicePixelRatioF();
        QPixmap image(tile.size() * scale);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(), tile.size());
        option.state |= QStyle::State_Selected;
        delegate_->paint(&painter, option, index);
        painter.end();
        drag->setPixmap(image);
        drag->setHotSpot(mapFromGlobal(QCursor::pos()) - viewport()->geometry().topLeft() - tile.topLeft());
    }
    actions_->setDraggedLumps(std::move(lumps));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    actions_->setDraggedLumps({});
}

} // namespace texelforge
