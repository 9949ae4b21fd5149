/*
 * The session's item ids are mirrored as the rows, and each row's data is read from the session's
 * item with that id when asked, so only the ids are copied. On every itemsChanged, sync compares
 * the session's ids with its own and picks the smallest signal. The same ids give dataChanged.
 * Exactly one id gone, with the rest in their order, gives a one-row removal. Anything else gives
 * a reset.
 */
#include "Import/ImportItemListModel.h"

#include "Import/ImportSheet.h"
#include "Platform/Text.h"

#include <QImage>

#include <algorithm>

namespace texelforge {

ImportItemListModel::ImportItemListModel(ImportSession& session, QObject* parent)
    : QAbstractListModel(parent), session_(session) {
    for (const auto& item : session_.items())
        ids_.push_back(item.id);
    connect(&session_, &ImportSession::itemsChanged, this, &ImportItemListModel::sync);
}

int ImportItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant ImportItemListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ImportSession::Item* shown = item(index.row());
    if (!shown) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown->sourceName;
    case Qt::ToolTipRole:
        // Folder and name joined by a slash: "F/x" and "a.png" give "F/x/a.png"; a picture given
        // directly shows its name only.
        return shown->folder ? *shown->folder + QLatin1Char('/') + shown->sourceName : shown->sourceName;
    case Qt::DecorationRole:
        return shown->thumbnail ? QVariant(*shown->thumbnail) : QVariant();
    case Qt::AccessibleDescriptionRole:
    case sizeLineRole:
        // Accessibility reads the size line as the row's description.
        return ImportSheet::sizeLine(session_, *shown);
    case idRole:
        return Text::toQString(shown->id.string());
    case folderRole:
        return shown->folder ? QVariant(*shown->folder) : QVariant();
    case hasAlphaRole:
        return shown->hasAlpha;
    default:
        return {};
    }
}

std::optional<int> ImportItemListModel::row(const radidu::UUID& id) const {
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found == ids_.end()) return std::nullopt;
    return static_cast<int>(found - ids_.begin());
}

std::optional<radidu::UUID> ImportItemListModel::id(int row) const {
    if (row < 0 || row >= static_cast<int>(ids_.size())) return std::nullopt;
    return ids_[static_cast<std::size_t>(row)];
}

const ImportSession::Item* ImportItemListModel::item(int row) const {
    const auto wanted = id(row);
    if (!wanted) return nullptr;
    const auto& items = session_.items();
    // The rows follow the items, so the item is at the row's place unless the model is mid-change.
    if (static_cast<std::size_t>(row) < items.size() && items[static_cast<std::size_t>(row)].id == *wanted)
        return &items[static_cast<std::size_t>(row)];
    // Between a change in the session and sync the two lists can differ, so the id is searched
    // among all items; nullptr when the item is gone.
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ImportSession::Item& item) { return item.id == *wanted; });
    return found == items.end() ? nullptr : &*found;
}

void ImportItemListModel::sync() {
    std::vector<radidu::UUID> now;
    now.reserve(session_.items().size());
    for (const auto& item : session_.items())
        now.push_back(item.id);
    if (now == ids_) {
        // Same ids: any detail of any picture may have changed, so every row is marked changed.
        if (!ids_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    if (now.size() + 1 == ids_.size()) {
        // One picture removed: the first place where the lists differ.
        std::size_t gone = 0;
        // gone stops at the first place that differs, or at now's end when the last id was
        // removed: old ids A B C D and now A C D give gone = 1.
        while (gone < now.size() && now[gone] == ids_[gone])
            ++gone;
        // The rest of now must equal the old ids after the removed one (C D against C D);
        // otherwise, such as a removal together with a reorder, the model is reset.
        if (std::equal(now.begin() + static_cast<std::ptrdiff_t>(gone), now.end(),
                       ids_.begin() + static_cast<std::ptrdiff_t>(gone) + 1)) {
            const int row = static_cast<int>(gone);
            beginRemoveRows({}, row, row);
            ids_ = std::move(now);
            endRemoveRows();
            // The remaining rows are marked changed too, since their data is read from the changed
            // session.
            if (!ids_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
            return;
        }
    }
    // Additions, reorders and removals of more than one picture all replace every row.
    beginResetModel();
    ids_ = std::move(now);
    endResetModel();
}

} // namespace texelforge
