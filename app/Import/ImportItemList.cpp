/*
 * The view's single selection and the session's selected id are kept in step through the
 * following_ flag. showSelection writes the session's choice into the selection model, and
 * takeSelection writes the user's choice back. Each one ignores calls made while the other, or a
 * model change, is under way. Removing a picture, by menu or by key, goes through the session,
 * whose change then reaches the model and the view.
 */
#include "Import/ImportItemList.h"

#include "Import/ImportItemDelegate.h"
#include "Import/ImportItemListModel.h"
#include "Import/ImportSession.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace texelforge {

ImportItemList::ImportItemList(ImportSession& session, QWidget* parent)
    : QListView(parent), session_(session) {
    setObjectName(QStringLiteral("importItems"));
    model_ = new ImportItemListModel(session_, this);
    setModel(model_);
    setItemDelegate(new ImportItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);
    setFrameShape(QFrame::NoFrame);

    // Row removal and model reset make the selection model drop or move its selection by itself;
    // holding following_ until they end keeps those changes out of the session, and release shows
    // the session's selection again.
    const auto hold = [this] { following_ = true; };
    const auto release = [this] {
        following_ = false;
        showSelection();
    };
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, release);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(model_, &QAbstractItemModel::modelReset, this, release);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImportItemList::takeSelection);
    connect(&session_, &ImportSession::selectedIDChanged, this, &ImportItemList::showSelection);
    showSelection();
}

QSize ImportItemList::sizeHint() const {
    return {idealWidth, QListView::sizeHint().height()};
}

void ImportItemList::showSelection() {
    if (following_) return;
    // Set while the selection model is changed here, so the selectionChanged call to takeSelection
    // returns at once instead of writing the same id back.
    following_ = true;
    const auto& selected = session_.selectedID();
    // No selected id, or an id the model has no row for, clears the selection.
    const auto row = selected ? model_->row(*selected) : std::nullopt;
    if (row) {
        const QModelIndex index = model_->index(*row);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    following_ = false;
}

void ImportItemList::takeSelection() {
    if (following_) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Only the first selected row counts; with single selection there is at most one.
    session_.setSelectedID(rows.isEmpty() ? std::nullopt : model_->id(rows.front().row()));
}

QMenu* ImportItemList::makeMenu(const QModelIndex& index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (!session_.purpose().isAdd() || !index.isValid()) return menu;
    const auto id = model_->id(index.row());
    QAction* remove = menu->addAction(tr("Remove from Import"));
    // The id is captured by value, so the action removes the picture it was made for even if the
    // rows move before it is triggered.
    remove->setEnabled(session_.items().size() >= 2 && id);
    connect(remove, &QAction::triggered, this, [this, id] {
        if (id) session_.remove(*id);
    });
    return menu;
}

void ImportItemList::keyPressEvent(QKeyEvent* event) {
    // Both keys are accepted even when nothing is removed, so the base view does not act on them.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (session_.purpose().isAdd() && session_.selectedID()) session_.remove(*session_.selectedID());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ImportItemList::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    QMenu* menu = makeMenu(index, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A menu with no actions, for a replacement or a click outside the rows, is deleted at once
    // instead of popping up empty.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

} // namespace texelforge
