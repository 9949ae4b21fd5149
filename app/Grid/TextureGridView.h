#pragma once
// The grid browser: a window's visible textures as a scrolling grid of tiles, left to right and wrapping,
// over the shared model of visible lumps. It follows the document model (visible list, selection, issues,
// display key, the "thumbnailSize" setting and the grid commands) on the next turn of the event loop after
// each change, keeps the selection in step both ways, and asks the thumbnail cache for the tiles that come
// into view; tiles that leave it cancel their request and drop their picture. Keys, double-clicks, the
// context menu, the edit actions, drags and the commands go through the browser actions it shares with the
// list, what both do alike through its BrowserViewSupport. Main thread; throws nothing.

#include "Browser/BrowserActions.h"
#include "Browser/BrowserViewSupport.h"
#include "Browser/TextureBrowser.h"
#include "Browser/VisibleLumpsModel.h"
#include "Document/DocumentModel.h"
#include "Grid/TextureItem.h"
#include "Grid/TextureItemDelegate.h"
#include "Style/StandardEdit.h"
#include "Transfer/LumpDragSource.h"

#include <QListView>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace texelforge {

class TextureGridView : public QListView,
                        public TextureBrowser,
                        public LumpDragSource,
                        public EditActionTarget {
    Q_OBJECT

public:
    // Told of every thumbnail request the grid makes: the texture, the pixels asked for and the number.
    using RequestObserver =
        std::function<void(const radidu::UUID&, std::int64_t pixels, std::int64_t request)>;

    static constexpr double defaultThumbnailSize = 96;
    static constexpr double minimumThumbnailSize = 48;
    static constexpr double maximumThumbnailSize = 256;
    static constexpr int tileSpacing = 12;
    static constexpr int topMargin = 16;
    static constexpr int sideMargin = 20;

    explicit TextureGridView(DocumentModel& model, QWidget* parent = nullptr);
    ~TextureGridView() override;

    // The stored setting as the grid uses it: a value not finite counts as the default, others are held
    // to 48…256, so that no size from a damaged settings file reaches an integer conversion.
    static double thumbnailSize(double stored);

    VisibleLumpsModel& lumpsModel() const { return *lumps_; }
    BrowserActions& actions() const { return support_.actions(); }
    TextureItemDelegate& delegate() const { return *delegate_; }
    // The tile size applied last, in points.
    double appliedThumbnailSize() const { return thumbnailSize_; }

    // Brings the grid in line with the model now; it happens by itself on the event loop's next turn
    // after a change.
    void updateFromModel();
    // The ids of the tiles shown now, in display order.
    std::vector<radidu::UUID> shownIDs() const;
    int shownCount() const { return static_cast<int>(items_.size()); }
    // The state of a shown tile; null for one not shown.
    const TextureItem* item(const radidu::UUID& id) const;
    // Shown tiles still waiting for their thumbnail.
    int pendingThumbnails() const;
    void setRequestObserver(RequestObserver observer) { requestObserver_ = std::move(observer); }

    // TextureBrowser
    QWidget* browserView() override { return this; }
    const std::vector<radidu::Lump>& displayedLumps() const override { return lumps_->lumps(); }
    void select(const radidu::UUID& id) override;
    void reveal(const radidu::UUID& id) override;

    // LumpDragSource
    std::vector<radidu::Lump> draggedLumps() const override { return actions().draggedLumps(); }
    std::shared_ptr<const radidu::GameProfile> draggedGame() const override;

    // EditActionTarget
    bool validateEditAction(EditAction action) const override;
    void performEditAction(EditAction action) override;

    // Type-select is the browser actions' own.
    void keyboardSearch(const QString&) override {}

protected:
    // Device pixels per point of the grid's window; 2 without a window.
    virtual qreal devicePixelScale() const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Tiles that came into view ask for their picture, tiles that left drop theirs; returns the ids that
    // came.
    std::unordered_set<radidu::UUID> refreshShownTiles();
    std::vector<radidu::UUID> visibleIDs() const;
    // Starts the tile's thumbnail request anew.
    void configure(const radidu::UUID& id);
    void finishThumbnail(const radidu::UUID& id, const CancelToken& token, std::int64_t number,
                         const std::optional<QImage>& answer);
    void updateTile(const radidu::UUID& id);
    QImage thumbnail(const QModelIndex& index) const;

    VisibleLumpsModel* lumps_;
    TextureItemDelegate* delegate_;
    BrowserViewSupport support_;
    double thumbnailSize_ = defaultThumbnailSize;
    std::int64_t thumbnailRequests_ = 0;
    // The shown tiles.
    std::unordered_map<radidu::UUID, TextureItem> items_;
    bool refreshingTiles_ = false;
    RequestObserver requestObserver_;
};

} // namespace texelforge
