#pragma once
// What the grid and the list do alike around their own Qt view, each view owning one: following the
// document model on the event loop's next turn after a change (the steps of an update that both take),
// keeping the view's selection and the model's in step both ways, and handing keys, the context menu, the
// edit actions and drags to the browser actions, which it makes. Which tiles or rows are shown, their
// thumbnails and where a texture is placed stay each view's own. Main thread; throws nothing.

#include "Browser/BrowserActions.h"
#include "Browser/TextureBrowser.h"
#include "Browser/VisibleLumpsModel.h"
#include "Document/DocumentModel.h"
#include "Style/StandardEdit.h"

#include "RADIdu/Model/Lump.h"

#include <QAbstractItemView>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemDelegate;
class QEvent;
class QKeyEvent;

namespace texelforge {

class BrowserViewSupport : public QObject {
    Q_OBJECT

public:
    using ModelSignal = void (DocumentModel::*)();

    // `view` is the browser itself, which will show `lumps`, made for `model`.
    template <class View>
    BrowserViewSupport(View& view, DocumentModel& model, VisibleLumpsModel& lumps)
        : BrowserViewSupport(view, view, view, model, lumps) {}
    // Unsets the browser of the actions.
    ~BrowserViewSupport() override;

    DocumentModel* model() const { return model_; }
    BrowserActions& actions() const { return *actions_; }

    // Once the view shows the lumps: follows the user's selection, tells the actions of the browser, and
    // calls `update` on the event loop's next turn after the model's visible lumps, selection, findings,
    // game, gamma, rendering, grid commands or one of `moreSignals` change.
    void start(std::function<void()> update, std::initializer_list<ModelSignal> moreSignals = {});
    void scheduleUpdate();

    // The steps of an update that both views take, in this order. First: stops a scheduled update; null
    // once the model has gone.
    DocumentModel* beginUpdate();
    // Whether what thumbnails show (game, gamma, decal flag) changed; the first display key is just stored.
    bool displayChanged();
    // Applies a new visible list, if there is one, to the lumps (see VisibleLumpsModel::setLumps()); rows
    // leaving the view take their selection with them, as the model has narrowed its own already.
    bool applyVisibleLumps(bool announce);
    // Whether the findings changed.
    bool issuesChanged();
    // Last: the view's selection follows the model's, then the grid commands run.
    void finishUpdate();

    // Ids the view does not show stay in the model's selection only. When the view's selection changes, the
    // keyboard goes on from a selected row: the current one if it is, else the first.
    void syncSelectionFromModel();
    // Puts the view's current index, and the anchor Shift extends from, on `index`, leaving the selection
    // as it is and scrolling nowhere.
    void makeCurrent(const QModelIndex& index);
    // The view shows the row for the program: when it is selected, the keyboard goes on from it.
    void revealing(int row);

    // For the view's event(): the browser's own keys come before the menus' shortcuts. True when the event
    // is taken.
    static bool takeShortcut(QEvent& event);
    // The browser's keys, the first arrow or page key while nothing is selected, and Copy, Cut and Paste
    // reached without a menu to take them (the Qt view would copy the texts). True when the key is taken.
    bool takeKey(QKeyEvent& event);
    // The key as the view's own handling should see it: Ctrl+Home and Ctrl+End go to the first and last
    // texture as Home and End do, where Qt would move the unseen current one alone.
    static QKeyEvent rowKey(const QKeyEvent& event);
    // Select All is the view's own.
    void performEditAction(EditAction action);
    void popUpContextMenu(const QPoint& at);

    // The tile or cell at `index` as `delegate` draws it selected, with the view's `option`.
    QPixmap dragImage(const QAbstractItemDelegate& delegate, QStyleOptionViewItem option,
                      const QModelIndex& index) const;
    // Drags the lumps out as a copy; the actions tell them while the drag lasts.
    void drag(std::vector<radidu::Lump> lumps, const QPixmap& image, std::optional<QPoint> hotSpot = {});
    std::shared_ptr<const radidu::GameProfile> game() const;

    // Device pixels per point of the view's window; 2 without a window.
    qreal devicePixelScale() const;

private:
    BrowserViewSupport(QAbstractItemView& view, TextureBrowser& browser, EditActionTarget& edits,
                       DocumentModel& model, VisibleLumpsModel& lumps);

    void selectionChangedByUser();
    bool selectFromNothing(const QKeyEvent& event);
    // The first row whose tile or row is wholly in view, else the first partly in view; 0 when none is.
    int firstShownRow() const;
    // The row's index in the column of the current one.
    QModelIndex rowIndex(int row) const;

    QAbstractItemView& view_;
    TextureBrowser& browser_;
    EditActionTarget& edits_;
    QPointer<DocumentModel> model_;
    VisibleLumpsModel& lumps_;
    BrowserActions* actions_;
    QTimer updateTimer_;
    std::int64_t lumpsVersion_ = -1;
    std::int64_t issuesVersion_ = -1;
    std::optional<DocumentModel::DisplayKey> display_;
    bool syncingSelection_ = false;
};

} // namespace texelforge
