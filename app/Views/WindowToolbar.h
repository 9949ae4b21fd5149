#pragma once
// The items of a document window's toolbar in front of its search field, in three groups apart: the
// browser's (grid or list, the thumbnail size, the window's gamma), the transfers (Import Images…,
// Export…) and the inspector's button. The layout and the thumbnail size are the settings
// "browserLayout" and "thumbnailSize", shared by every window and the View menu; the rest reads and
// writes the window's model. Export is enabled while a selected, shown texture is a mip texture and no
// export runs. Main thread only; throws nothing.

#include <QObject>
#include <QString>

class QAction;
class QToolBar;
class QToolButton;

namespace texelforge {

class DocumentModel;
class WADGammaButton;
class ZoomSlider;

class WindowToolbar : public QObject {
    Q_OBJECT

public:
    // Draws the toolbar's symbols in the application's palette, into the symbols' shared cache: done while
    // the first window's file is read, so that its toolbar finds them drawn.
    static void prepareIcons();

    // Adds the items to the end of the toolbar, which owns them and this.
    WindowToolbar(QToolBar& toolbar, DocumentModel& model);

    QToolButton& gridButton() const { return *grid_; }
    QToolButton& listButton() const { return *list_; }
    ZoomSlider& zoomSlider() const { return *zoom_; }
    WADGammaButton& gammaButton() const { return *gamma_; }
    QAction& importAction() const { return *import_; }
    QAction& exportAction() const { return *export_; }
    QAction& inspectorAction() const { return *inspector_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeLayoutSwitch();
    void settingChanged(const QString& key);
    void updateLayout();
    void updateExport();
    void updateIcons();

    QToolBar& toolbar_;
    DocumentModel& model_;
    QToolButton* grid_ = nullptr;
    QToolButton* list_ = nullptr;
    ZoomSlider* zoom_ = nullptr;
    WADGammaButton* gamma_ = nullptr;
    QAction* import_ = nullptr;
    QAction* export_ = nullptr;
    QAction* inspector_ = nullptr;
};

} // namespace texelforge
