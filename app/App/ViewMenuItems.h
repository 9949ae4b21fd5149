#pragma once
// The View menu's items: the sidebar, the inspector, the browser's layout and thumbnail size (settings every window
// shares), and the focused window's gamma, game, sort order and direction, the grouping of animations and
// the sidebar category. The layout and zoom items need no window; the others are disabled without one and
// read the focused model again when chosen. Part of AppCommands, which places them in every window's View
// menu. Main thread only; throws nothing.

#include "Document/SidebarCategory.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QLocale;
class QMenu;

namespace texelforge {

class DocumentModel;
class GamePicker;

class ViewMenuItems : public QObject {
    Q_OBJECT

public:
    using FocusedModel = std::function<DocumentModel*()>;

    static constexpr double minimumThumbnailSize = 48;
    static constexpr double maximumThumbnailSize = 256;
    static constexpr double actualThumbnailSize = 96;
    // 1.00, then darker, in menu order.
    static constexpr std::array<double, 6> gammas = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5};
    // The categories the digit keys choose, Ctrl+1 to Ctrl+8, whether or not the game offers them.
    static constexpr std::array<SidebarCategory::Value, 8> shortcutOrder = {
        SidebarCategory::all,         SidebarCategory::solid,    SidebarCategory::liquid,
        SidebarCategory::sky,         SidebarCategory::animated, SidebarCategory::transparent,
        SidebarCategory::randomTiles, SidebarCategory::other};

    explicit ViewMenuItems(FocusedModel focused, QObject* parent = nullptr);
    ~ViewMenuItems() override;

    // "Hide Sidebar" or "Show Sidebar", the platform's sidebar item that comes first.
    QAction* sidebar() const { return sidebar_; }
    QAction* inspector() const { return inspector_; }
    // "as Grid", "as List".
    const std::vector<QAction*>& layouts() const { return layouts_; }
    QAction* zoomIn() const { return zoomIn_; }
    QAction* zoomOut() const { return zoomOut_; }
    QAction* actualSize() const { return actualSize_; }
    QMenu& gammaMenu() const { return *gammaMenu_; }
    QMenu& gameMenu() const { return *gameMenu_; }
    QMenu& sortMenu() const { return *sortMenu_; }
    QAction* groupAnimations() const { return groupAnimations_; }
    QMenu& categoryMenu() const { return *categoryMenu_; }
    // The content categories the submenu lists now, in order, each with its category.
    const std::vector<std::pair<SidebarCategory, QAction*>>& contentItems() const { return contentItems_; }
    QAction* needsAttention() const { return needsAttention_; }

    // The submenus that rebuild or refresh before they show.
    std::vector<QMenu*> submenus() const;
    void fill(QMenu& menu) const;
    // Titles, checks and enabled states for that model (null: no focused window).
    void refresh(DocumentModel* model);

    // The zoom steps on a thumbnail size, limited to 48…256 and not rounded.
    static double zoomedIn(double size);
    static double zoomedOut(double size);
    // "1.00 (Real Colors)", else the gamma with two fraction digits in the locale.
    static QString gammaTitle(double gamma, const QLocale& locale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeItems();
    void makeSubmenus();
    void rebuildCategories(DocumentModel* model);
    void retitleGammas();
    // The stored size; none while it is not a finite number.
    static std::optional<double> storedThumbnailSize();
    static void storeThumbnailSize(double size);

    FocusedModel focused_;
    QAction* sidebar_ = nullptr;
    QAction* inspector_ = nullptr;
    std::vector<QAction*> layouts_;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* actualSize_ = nullptr;
    QMenu* gammaMenu_ = nullptr;
    std::vector<QAction*> gammaItems_;
    QMenu* gameMenu_ = nullptr;
    GamePicker* gamePicker_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    std::vector<QAction*> sortItems_;
    QAction* ascending_ = nullptr;
    QAction* descending_ = nullptr;
    QAction* groupAnimations_ = nullptr;
    QMenu* categoryMenu_ = nullptr;
    std::vector<std::pair<SidebarCategory, QAction*>> contentItems_;
    QAction* contentEnd_ = nullptr;
    QAction* needsAttention_ = nullptr;
    std::vector<QAction*> mapItems_;
};

} // namespace texelforge
