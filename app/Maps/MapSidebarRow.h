#pragma once
// The sidebar row of one connected map: its file name (a warning symbol when it could not be read), a
// tooltip with how many textures it uses and which WADs it lists (or why it could not be read), a stop
// button shown only while the pointer is over the row, a double-click that opens a map source in the level
// editor, and a context menu with the editor, the file manager and "Stop Comparing". Everything it does
// goes through the model or the level editor; it keeps only its hover state. Main thread only; throws
// nothing.

#include "Maps/ConnectedMap.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;
class QToolButton;

namespace texelforge {

class DocumentModel;

class MapSidebarRow : public QWidget {
    Q_OBJECT

public:
    MapSidebarRow(DocumentModel& model, ConnectedMap map, QWidget* parent = nullptr);

    const ConnectedMap& map() const { return map_; }
    // The same map read again: its symbol and tooltip follow.
    void setMap(ConnectedMap map);
    QString fileName() const;
    bool isHovering() const { return hovering_; }
    QToolButton& stopButton() const { return *stop_; }

    // "Uses %1 textures." and the WADs listed; the failure of a map that could not be read; empty for a map
    // not read.
    static QString summary(const ConnectedMap& map);
    // The context menu as it is now: the editor item follows the settings and the files of the moment.
    std::unique_ptr<QMenu> makeContextMenu();

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void updateStopIcon();
    void refresh();
    // Later, not inside the click: the row goes with the map.
    void stopComparing();

    QPointer<DocumentModel> model_;
    ConnectedMap map_;
    bool hovering_ = false;
    QToolButton* stop_ = nullptr;
};

} // namespace texelforge
