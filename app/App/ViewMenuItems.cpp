/*
 * Builds the View menu's actions and four parentless submenus (Gamma, Game, Sort By, Category)
 * once, and shares them with every window. A trigger does one of three things: it flips a
 * presentation flag of the focused DocumentModel, it writes a value to AppSettings (browser
 * layout, thumbnail size, grouping of animations), or it sets a per-window value on the focused
 * model (gamma, sort, category). The layout, gamma and sort triggers call refresh(focused_())
 * themselves right after. refresh reads the model and the stored settings for titles, checks and
 * enabled states, and it rebuilds the Category items only when the model's category list changes.
 * An event filter retitles the gamma items when the menu's locale changes.
 */
#include "App/ViewMenuItems.h"

#include "Browser/BrowserLayout.h"
#include "Browser/TextureBrowserFactory.h"
#include "Document/DocumentModel.h"
#include "Document/GridSortOrder.h"
#include "Support/AppSettings.h"
#include "Views/GamePicker.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLocale>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace texelforge {

namespace {

// Adding the action to a QActionGroup, which is exclusive by default, leaves at most one item of
// that group checked.
QAction* checkable(QAction* action, QActionGroup* group = nullptr) {
    action->setCheckable(true);
    if (group) group->addAction(action);
    return action;
}

// A game's own categories, in the order the sidebar lists them; the seven of every game without one.
std::vector<SidebarCategory> contentsFor(const DocumentModel* model) {
    if (model) return SidebarCategory::contents(model->profile());
    return {SidebarCategory::all,  SidebarCategory::solid,    SidebarCategory::liquid,
            SidebarCategory::sky,  SidebarCategory::animated, SidebarCategory::transparent,
            SidebarCategory::other};
}

// The shortcut is Ctrl plus the position in shortcutOrder, counted from 1. For example, a category
// at index 2 gets Ctrl+3. A category that is not in the order gets an empty sequence, which means
// no shortcut.
QKeySequence categoryShortcut(SidebarCategory category) {
    const auto& order = ViewMenuItems::shortcutOrder;
    const auto at = std::find(order.begin(), order.end(), category.value());
    if (at == order.end()) return {};
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + static_cast<int>(at - order.begin())));
}

} // namespace

ViewMenuItems::ViewMenuItems(FocusedModel focused, QObject* parent)
    : QObject(parent), focused_(std::move(focused)) {
    makeItems();
    // Must come before refresh, which reads the submenus and their items.
    makeSubmenus();
    refresh(nullptr);
}

// Deleting each menu also deletes the actions that its addAction made, and the sort menu's two
// QActionGroups.
ViewMenuItems::~ViewMenuItems() {
    // The submenus belong to no window: every window's View menu shows them.
    for (QMenu* menu : submenus())
        delete menu;
}

std::vector<QMenu*> ViewMenuItems::submenus() const {
    return {gammaMenu_, gameMenu_, sortMenu_, categoryMenu_};
}

// Grows the size by a quarter, held within the minimum and maximum. zoomedOut's factor 0.8 is its
// inverse, so 100 zooms in to 125 and back out to about 100 when neither limit applies.
double ViewMenuItems::zoomedIn(double size) {
    return std::min(std::max(size * 1.25, minimumThumbnailSize), maximumThumbnailSize);
}

double ViewMenuItems::zoomedOut(double size) {
    return std::min(std::max(size * 0.8, minimumThumbnailSize), maximumThumbnailSize);
}

// Only exactly 1.0 gets the real-colors title. Other values use the locale's format with two
// decimals: 1.5 gives "1.50" in English and "1,50" in German.
QString ViewMenuItems::gammaTitle(double gamma, const QLocale& locale) {
    if (gamma == 1.0)
        //: View > Gamma: the real colors
        return tr("1.00 (Real Colors)");
    return locale.toString(gamma, 'f', 2);
}

std::optional<double> ViewMenuItems::storedThumbnailSize() {
    const double size = AppSettings::thumbnailSize();
    // A stored value that is NaN or infinite counts as no size. The zoom triggers then do nothing,
    // and refresh disables Zoom In and Zoom Out.
    if (!std::isfinite(size)) return std::nullopt;
    return size;
}

void ViewMenuItems::storeThumbnailSize(double size) {
    AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, size);
}

void ViewMenuItems::makeItems() {
    // Has no title here; refresh chooses Show Sidebar or Hide Sidebar, and likewise for the
    // inspector.
    sidebar_ = new QAction(this);
    // F9, as the desktop's file managers show and hide theirs.
    sidebar_->setShortcut(QKeySequence(Qt::Key_F9));
    connect(sidebar_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->setSidebarPresented(!model->isSidebarPresented());
    });

    inspector_ = new QAction(this);
    inspector_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    connect(inspector_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->setInspectorPresented(!model->isInspectorPresented());
    });

    auto* layouts = new QActionGroup(this);
    for (const BrowserLayout layout : BrowserLayout::allCases) {
        QAction* item = checkable(new QAction(layout.title(), this), layouts);
        // Control-Command-digit on the Mac; Meta with digits belongs to the desktop here.
        item->setShortcut(
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_1 + static_cast<int>(layouts_.size()))));
        connect(item, &QAction::triggered, this, [this, layout] {
            // The layout is kept in settings, not on the model, so it applies to every window.
            // refresh follows because it reads the check back from storedLayout.
            AppSettings::store().setValue(AppSettings::Keys::browserLayout, layout.rawValue());
            refresh(focused_());
        });
        layouts_.push_back(item);
    }

    //: View menu item
    zoomIn_ = new QAction(tr("Zoom In"), this);
    // Ctrl+= too: "+" needs Shift on most keyboards.
    zoomIn_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn_, &QAction::triggered, this, [] {
        // Reads the stored size anew on each trigger and writes the result back, so every window's
        // browser takes its zoom from the same setting.
        if (const auto size = storedThumbnailSize(); size && *size < maximumThumbnailSize)
            storeThumbnailSize(zoomedIn(*size));
    });
    //: View menu item
    zoomOut_ = new QAction(tr("Zoom Out"), this);
    zoomOut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomOut_, &QAction::triggered, this, [] {
        if (const auto size = storedThumbnailSize(); size && *size > minimumThumbnailSize)
            storeThumbnailSize(zoomedOut(*size));
    });
    //: View menu item
    actualSize_ = new QAction(tr("Actual Size"), this);
    actualSize_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(actualSize_, &QAction::triggered, this, [] { storeThumbnailSize(actualThumbnailSize); });

    //: View menu item
    groupAnimations_ = checkable(new QAction(tr("Group Animations"), this));
    // triggered passes the new check state, which is stored as it is.
    connect(groupAnimations_, &QAction::triggered, this,
            [](bool checked) { AppSettings::store().setValue(AppSettings::Keys::groupAnimations, checked); });
}

void ViewMenuItems::makeSubmenus() {
    //: View menu: submenu of the viewing gammas
    gammaMenu_ = new QMenu(tr("Gamma"));
    gammaMenu_->setObjectName(QStringLiteral("gammaMenu"));
    for (const double gamma : gammas) {
        // Made with no title; retitleGammas sets the titles. The items keep the order of gammas,
        // so refresh can match them by index.
        QAction* item = checkable(gammaMenu_->addAction(QString()));
        connect(item, &QAction::triggered, this, [this, gamma] {
            if (DocumentModel* model = focused_()) model->setViewGamma(gamma);
            refresh(focused_());
        });
        gammaItems_.push_back(item);
    }
    retitleGammas();
    // Lets eventFilter see the menu's locale changes, so the decimal format in the titles follows
    // the locale.
    gammaMenu_->installEventFilter(this);

    //: View menu: submenu of the games the window's WAD can be for
    gameMenu_ = new QMenu(tr("Game"));
    gameMenu_->setObjectName(QStringLiteral("gameMenu"));
    // GamePicker fills the Game submenu; refresh hands it the focused model each time.
    gamePicker_ = new GamePicker(*gameMenu_, nullptr);

    //: View menu: submenu of the sort orders and directions
    sortMenu_ = new QMenu(tr("Sort By"));
    sortMenu_->setObjectName(QStringLiteral("sortMenu"));
    // Separate groups for the orders and the directions, so each keeps one check of its own. Their
    // parent is sortMenu_, so they go when it is deleted.
    auto* orders = new QActionGroup(sortMenu_);
    for (const GridSortOrder order : GridSortOrder::allCases) {
        QAction* item = checkable(sortMenu_->addAction(order.title()), orders);
        connect(item, &QAction::triggered, this, [this, order] {
            if (DocumentModel* model = focused_()) model->setSortOrder(order);
            refresh(focused_());
        });
        sortItems_.push_back(item);
    }
    sortMenu_->addSeparator();
    auto* directions = new QActionGroup(sortMenu_);
    //: View > Sort By: the direction
    ascending_ = checkable(sortMenu_->addAction(tr("Ascending")), directions);
    //: View > Sort By: the direction
    descending_ = checkable(sortMenu_->addAction(tr("Descending")), directions);
    for (QAction* item : {ascending_, descending_}) {
        // Whether an item stands for ascending is decided once, when it is connected, by comparing
        // it with ascending_.
        connect(item, &QAction::triggered, this, [this, ascending = item == ascending_] {
            if (DocumentModel* model = focused_()) model->setSortAscending(ascending);
            refresh(focused_());
        });
    }

    //: View menu: submenu of the sidebar's categories
    categoryMenu_ = new QMenu(tr("Category"));
    categoryMenu_->setObjectName(QStringLiteral("categoryMenu"));
    // rebuildCategories inserts the game's categories before this separator, so they always stay
    // above Needs Attention and the map items.
    contentEnd_ = categoryMenu_->addSeparator();
    // Makes a slot for one category. Unlike the gamma and sort slots, it does not call refresh.
    const auto choose = [this](SidebarCategory category) {
        return [this, category] {
            if (DocumentModel* model = focused_()) model->setCategory(category);
        };
    };
    needsAttention_ = categoryMenu_->addAction(SidebarCategory(SidebarCategory::needsAttention).title());
    connect(needsAttention_, &QAction::triggered, this, choose(SidebarCategory::needsAttention));
    categoryMenu_->addSeparator();
    for (const SidebarCategory category :
         {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps, SidebarCategory::missingFromWAD}) {
        // These three map items are fixed for every game; refresh enables them only when the model
        // has connected maps.
        QAction* item = categoryMenu_->addAction(category.title());
        connect(item, &QAction::triggered, this, choose(category));
        mapItems_.push_back(item);
    }
}

void ViewMenuItems::fill(QMenu& menu) const {
    menu.addAction(sidebar_);
    menu.addSeparator();
    menu.addAction(inspector_);
    menu.addSeparator();
    for (QAction* item : layouts_)
        menu.addAction(item);
    menu.addSeparator();
    menu.addAction(zoomIn_);
    menu.addAction(zoomOut_);
    menu.addAction(actualSize_);
    menu.addMenu(gammaMenu_);
    menu.addMenu(gameMenu_);
    menu.addMenu(sortMenu_);
    menu.addAction(groupAnimations_);
    menu.addMenu(categoryMenu_);
    menu.addSeparator();
}

void ViewMenuItems::refresh(DocumentModel* model) {
    const bool hasWindow = model != nullptr;
    sidebar_->setText(hasWindow && model->isSidebarPresented()
                          //: View menu item
                          ? tr("Hide Sidebar")
                          //: View menu item
                          : tr("Show Sidebar"));
    sidebar_->setEnabled(hasWindow);
    inspector_->setText(hasWindow && model->isInspectorPresented()
                            //: View menu item
                            ? tr("Hide Inspector")
                            //: View menu item
                            : tr("Show Inspector"));
    inspector_->setEnabled(hasWindow);

    const BrowserLayout layout = TextureBrowserFactory::storedLayout();
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        layouts_[i]->setChecked(BrowserLayout::allCases[i] == layout);
    // Every layout except the list is a grid. In the list layout all three size items are off, and
    // in a grid Actual Size stays enabled even when no size is stored.
    const bool grid = layout != BrowserLayout::list;
    const auto size = storedThumbnailSize();
    zoomIn_->setEnabled(grid && size && *size < maximumThumbnailSize);
    zoomOut_->setEnabled(grid && size && *size > minimumThumbnailSize);
    actualSize_->setEnabled(grid);

    gammaMenu_->menuAction()->setEnabled(hasWindow);
    for (std::size_t i = 0; i < gammas.size(); ++i) {
        gammaItems_[i]->setEnabled(hasWindow);
        // The exact comparison means that a model gamma that is not in gammas checks no item.
        gammaItems_[i]->setChecked(hasWindow && model->viewGamma() == gammas[i]);
    }

    gamePicker_->setModel(model);
    // With fewer than two games there is nothing to choose between, so the submenu stays disabled.
    gameMenu_->menuAction()->setEnabled(hasWindow && GamePicker::games(model).size() >= 2);

    sortMenu_->menuAction()->setEnabled(hasWindow);
    // Without a window, name ascending is checked, but every item is disabled.
    const GridSortOrder order = hasWindow ? model->sortOrder() : GridSortOrder::name;
    for (std::size_t i = 0; i < sortItems_.size(); ++i) {
        sortItems_[i]->setEnabled(hasWindow);
        sortItems_[i]->setChecked(GridSortOrder::allCases[i] == order);
    }
    const bool ascending = hasWindow ? model->sortAscending() : true;
    ascending_->setChecked(ascending);
    descending_->setChecked(!ascending);
    ascending_->setEnabled(hasWindow);
    descending_->setEnabled(hasWindow);

    groupAnimations_->setChecked(AppSettings::groupAnimations());
    // The check still shows the setting, but the item can be changed only while the window sorts
    // by name.
    groupAnimations_->setEnabled(hasWindow && order == GridSortOrder::name);

    // Comes before the loop below, because it may replace the actions in contentItems_.
    rebuildCategories(model);
    categoryMenu_->menuAction()->setEnabled(hasWindow);
    for (const auto& [category, item] : contentItems_)
        item->setEnabled(hasWindow);
    needsAttention_->setEnabled(hasWindow);
    const bool hasMaps = hasWindow && !model->connectedMaps().empty();
    for (QAction* item : mapItems_)
        item->setEnabled(hasMaps);
}

void ViewMenuItems::rebuildCategories(DocumentModel* model) {
    const std::vector<SidebarCategory> categories = contentsFor(model);
    // Compares the new categories with the first member of each stored pair. When they are equal,
    // the existing actions and their shortcuts stay.
    if (std::ranges::equal(categories, contentItems_, {}, {}, &std::pair<SidebarCategory, QAction*>::first))
        return;
    for (const auto& [category, item] : contentItems_)
        delete item;
    contentItems_.clear();
    for (const SidebarCategory category : categories) {
        // Parented to categoryMenu_ so that the menu's deletion covers it; a later rebuild deletes
        // it explicitly.
        auto* item = new QAction(category.title(), categoryMenu_);
        item->setShortcut(categoryShortcut(category));
        connect(item, &QAction::triggered, this, [this, category] {
            if (DocumentModel* focused = focused_()) focused->setCategory(category);
        });
        categoryMenu_->insertAction(contentEnd_, item);
        contentItems_.emplace_back(category, item);
    }
}

void ViewMenuItems::retitleGammas() {
    for (std::size_t i = 0; i < gammas.size(); ++i)
        gammaItems_[i]->setText(gammaTitle(gammas[i], gammaMenu_->locale()));
}

bool ViewMenuItems::eventFilter(QObject* watched, QEvent* event) {
    // The base filter returns false, so the event still reaches the menu after the titles are
    // updated.
    if (watched == gammaMenu_ && event->type() == QEvent::LocaleChange) retitleGammas();
    return QObject::eventFilter(watched, event);
}

} // namespace texelforge
