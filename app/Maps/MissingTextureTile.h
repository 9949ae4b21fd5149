#pragma once
// One texture the connected maps use and the WAD lacks, in the missing-textures pane: the texture as this
// window's game would show it when another open WAD has it (or a dashed placeholder with a question mark
// when none has), its name and its size in the source WAD, a tooltip naming the maps that use it, and the
// selection highlight. A found tile selects on a click (Ctrl or Shift toggles) and adds on a double-click
// or its context menu's "Add to This WAD"; an unfound one reacts to nothing. It decides nothing itself: it
// calls the actions its owner gives it. Its thumbnail is converted here, drawn by the window's thumbnail
// cache, and kept only while the tile's key (the lump, its game and the window's display key) is still
// the one it was asked for. Main thread only; throws nothing.

#include "Document/DocumentModel.h"
#include "Support/CancelToken.h"

#include "RADIdu/Formats/MapUsage.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace texelforge {

class MissingTextureTile : public QWidget {
    Q_OBJECT

public:
    using ProfilePointer = DocumentModel::ProfilePointer;

    // What the tile shows.
    struct Content {
        radidu::MapUsage::Missing missing;
        // The texture found in another open WAD, and that WAD's game; none when no open WAD has it.
        std::optional<radidu::Lump> lump;
        ProfilePointer game;
        // The names of the maps that use it.
        QStringList maps;
    };
    // `toggle`: Ctrl or Shift was held.
    using Select = std::function<void(bool toggle)>;
    using Add = std::function<void()>;

    MissingTextureTile(DocumentModel& model, Content content, double size, QWidget* parent = nullptr);
    ~MissingTextureTile() override;

    // The column of a tile for a picture of `size` points: 10 above, the picture, 4, a text block of 40.
    static QSize tileSize(double size);

    const Content& content() const { return content_; }
    // Draws again only when the lump or its game changed.
    void setContent(Content content);
    double size() const { return size_; }
    void setSize(double size);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void setActions(Select select, Add add);
    bool isFound() const { return content_.lump.has_value(); }
    // What a double-click, the context menu and the accessibility action do: nothing for an unfound tile.
    void addToThisWAD();

    // The pane says whether the tile is in its viewport: a tile that comes on screen draws its thumbnail,
    // one that leaves cancels the drawing.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return onScreen_; }
    const std::optional<QImage>& image() const { return image_; }

    // "Used by …" with the maps' names.
    QString summary() const;
    // "%1 by %2 pixels", or "Not in an open WAD".
    QString accessibleValue() const;
    std::unique_ptr<QMenu> makeContextMenu();

    QSize sizeHint() const override { return tileSize(size_); }

signals:
    // A thumbnail was kept: the one of the tile's current key.
    void rendered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What a thumbnail was drawn for.
    struct Key {
        std::optional<radidu::Lump> lump;
        std::string game;
        DocumentModel::DisplayKey display;
        bool operator==(const Key&) const = default;
    };

    Key currentKey() const;
    // Draws the thumbnail unless the one kept is of the current key or a drawing of it is under way.
    void render();
    void cancelRender();
    void displayChanged();
    void updateTexts();

    QPointer<DocumentModel> model_;
    Content content_;
    double size_;
    bool selected_ = false;
    bool onScreen_ = false;
    Select select_;
    Add add_;
    std::optional<QImage> image_;
    std::optional<Key> imageKey_;
    std::optional<Key> pending_;
    CancelToken token_;
    // A click on a selected tile waits for a double-click, which adds the whole selection.
    QTimer deferredSelect_;
};

} // namespace texelforge
