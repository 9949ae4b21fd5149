#pragma once
// The list browser: a window's visible textures as a table of seven columns over the shared model of visible
// lumps, one row per texture, 28 points high. It follows the document model on the event loop's next turn
// after each change, keeps the selection and the sort order (column and direction) in step both ways, fits
// the name column to the room left, and asks the thumbnail cache for the name cells of the rows in view.
// Where the room is short the surface column gives way first, so that at the window's opening size every
// column shows whole. Keys go from row to row, and the table scrolls only up and down for them. Keys,
// double-clicks, the context menu, the edit actions, drags and the commands go through the browser actions
// the grid has too, what both do alike through its BrowserViewSupport. The row the keyboard is on carries
// the focus mark. Main thread; throws nothing.

#include "Browser/BrowserActions.h"
#include "Browser/BrowserViewSupport.h"
#include "Browser/TextureBrowser.h"
#include "Document/DocumentModel.h"
#include "List/ListCellView.h"
#include "List/ListTableModel.h"
#include "Style/StandardEdit.h"
#include "Transfer/LumpDragSource.h"

#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace texelforge {

class TextureListView : public QTableView,
                        public TextureBrowser,
                        public LumpDragSource,
                        public EditActionTarget {
    Q_OBJECT

public:
    // Told of every thumbnail request of a name cell: the row, the texture and the pixels asked for.
    using RequestObserver = std::function<void(int row, const radidu::UUID&, std::int64_t pixels)>;

    static constexpr int rowPoints = 28;
    static constexpr int thumbnailPoints = 24;

    explicit TextureListView(DocumentModel& model, QWidget* parent = nullptr);
    ~TextureListView() override;

    ListTableModel& lumpsModel() const { return *lumps_; }
    BrowserActions& actions() const { return support_.actions(); }

    // Brings the list in line with the model now; it happens by itself on the event loop's next turn after
    // a change.
    void updateFromModel();
    // The picture a shown row's name cell has now; null while it has none.
    QImage thumbnail(int row) const;
    // Shown rows still waiting for their thumbnail.
    int pendingThumbnails() const;
    void setRequestObserver(RequestObserver observer) { requestObserver_ = std::move(observer); }

    // TextureBrowser
    QWidget* browserView() override { return this; }
    const std::vector<radidu::Lump>& displayedLumps() const override { return lumps_->lumps(); }
    void select(const radidu::UUID& id) override;
    void reveal(const radidu::UUID& id) override;

    // Scrolls up or down only; the table keeps its place sideways.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // LumpDragSource
    std::vector<radidu::Lump> draggedLumps() const override { return actions().draggedLumps(); }
    std::shared_ptr<const radidu::GameProfile> draggedGame() const override;

    // EditActionTarget
    bool validateEditAction(EditAction action) const override;
    void performEditAction(EditAction action) override;

    // Type-select is the browser actions' own.
    void keyboardSearch(const QString&) override {}

    // A column's width for the present font: its own width at the least, and room for its header with the
    // sort indicator and for the widest value it commonly shows. The name column's is its least: a name as
    // long as the game allows, beside its thumbnail.
    int fittedWidth(ListColumn column) const;
    // The least the surface column gives way to when the room is short: its header, whole.
    int leastKindWidth() const;

protected:
    // Device pixels per point of the list's window; 2 without a window.
    virtual qreal devicePixelScale() const;

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Home and End go to the first and last row, the arrows up and down; Left and Right go nowhere.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What a shown row's name cell keeps: the texture it shows or waits for, its request and its picture.
    struct NameCell {
        std::optional<radidu::UUID> representedID;
        std::optional<CancelToken> task;
        QImage image;
    };

    void setUpColumns();
    // The surface column's titles, each as a cell may show it.
    static QStringList kindSamples();
    void fitColumnsToFont();
    // Rows that came into view or show another texture fill their name cell; with `reload`, every shown
    // row does. Rows that left drop theirs.
    void refreshShownRows(bool reload);
    std::pair<int, int> visibleRows() const;
    void configureThumbnail(int row, const radidu::Lump& lump);

    void syncSortIndicator();
    void sortIndicatorChangedByUser(int section, Qt::SortOrder order);
    void sectionResized(int section, int oldSize, int newSize);
    void fitNameColumn();

    ListTableModel* lumps_;
    ListCellView* cells_;
    BrowserViewSupport support_;
    std::unordered_map<int, NameCell> nameCells_;
    bool syncingSort_ = false;
    bool resizingSection_ = false;
    // Set while the list itself sizes the columns to the font or the room.
    bool fittingColumns_ = false;
    // The person gave the surface column a width of its own.
    bool kindResizedByHand_ = false;
    bool refreshingRows_ = false;
    RequestObserver requestObserver_;
};

} // namespace texelforge
