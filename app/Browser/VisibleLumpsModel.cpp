/*
 * Turns each new visible list into Qt model signals. setLumps either resets, only refreshes data,
 * or, for small changes, calls three passes in a fixed order: removeLumpRows, then reorder, then
 * insertLumpRows. Each pass relies on the one before it. Once rows are removed, every id left in
 * lumps_ is also in the new list. Once they are reordered, the kept ids sit in their new relative
 * order. rows_ maps id to row for lookups, contents_ caches the tile content per id, and both are
 * rebuilt or cleared whenever the lumps change.
 */
#include "Browser/VisibleLumpsModel.h"

#include "Document/DocumentModel.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {

// Both lists must have the same length, and the ids must match position by position; lump values
// are not compared.
bool sameIDs(const std::vector<Lump>& a, const std::vector<Lump>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Lump& x, const Lump& y) { return x.id() == y.id(); });
}

// The positions in `sequence` of one longest strictly increasing subsequence, marked true.
std::vector<bool> longestIncreasing(const std::vector<int>& sequence) {
    // For a sequence [2,0,1,3] the tails end as [1,2,3]. Following previous back from 3 marks
    // positions 1, 2 and 3, so only position 0 (value 2) is left unmarked.
    std::vector<int> tails; // index into sequence of the smallest tail of each length
    std::vector<int> previous(sequence.size(), -1);
    for (int i = 0; i < static_cast<int>(sequence.size()); ++i) {
        // Because lower_bound finds the first tail that is not smaller, equal values never extend
        // a run, which keeps the subsequence strictly increasing.
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), sequence[static_cast<std::size_t>(i)],
            [&](int tail, int value) { return sequence[static_cast<std::size_t>(tail)] < value; });
        if (at != tails.begin()) previous[static_cast<std::size_t>(i)] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> marked(sequence.size(), false);
    // The chain of previous links is walked back from the tail of the longest length; an empty
    // sequence gives no marks.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
        marked[static_cast<std::size_t>(i)] = true;
    return marked;
}

} // namespace

VisibleLumpsModel::VisibleLumpsModel(DocumentModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(&model) {}

// The old lumps and their row map are copied before any change, so previousLump() still answers
// through the whole update.
VisibleLumpsModel::Change VisibleLumpsModel::setLumps(std::vector<Lump> lumps, bool announce) {
    previousLumps_ = lumps_;
    previousRows_ = rows_;
    contents_.clear();
    // Two empty lists also count as the same ids; in that case this returns none and sends no
    // signal.
    if (sameIDs(lumps_, lumps)) {
        lumps_ = std::move(lumps);
        rebuildRows();
        if (lumps_.empty()) return Change::none;
        if (announce) emitAllDataChanged();
        return Change::data;
    }

    const auto difference =
        std::abs(static_cast<long long>(lumps.size()) - static_cast<long long>(lumps_.size()));
    // A first fill, or a count change of more than 49 rows (for example 10 to 70), is applied as a
    // reset instead of row-by-row signals.
    if (lumps_.empty() || difference > rowChangeLimit) {
        beginResetModel();
        lumps_ = std::move(lumps);
        rebuildRows();
        endResetModel();
        return Change::reset;
    }

    removeLumpRows(lumps);
    reorder(lumps);
    insertLumpRows(lumps);
    // The same ids in the same order now; their values may be new.
    lumps_ = std::move(lumps);
    rebuildRows();
    // Contents are cleared again because content() may have been called from views while the row
    // signals were being handled, and those calls would have cached the old lump values.
    contents_.clear();
    if (announce) emitAllDataChanged();
    return Change::rows;
}

// Row lookups only work after this runs; every path through setLumps calls it once lumps_ holds
// the final list.
void VisibleLumpsModel::rebuildRows() {
    rows_.clear();
    rows_.reserve(lumps_.size());
    // A later duplicate id takes the place of an earlier one.
    for (int row = 0; row < static_cast<int>(lumps_.size()); ++row)
        rows_[lumps_[static_cast<std::size_t>(row)].id()] = row;
}

// Ids of rows with no place in the new list are removed. Example: rows [a,b,c,d] with kept {a,d}
// give one removal covering rows 1 to 2.
void VisibleLumpsModel::removeLumpRows(const std::vector<Lump>& lumps) {
    std::unordered_set<UUID> kept;
    for (const auto& lump : lumps)
        kept.insert(lump.id());
    // From the end, a run of removed rows at a time, so that the rows before stay where they are.
    int row = static_cast<int>(lumps_.size()) - 1;
    while (row >= 0) {
        if (kept.contains(lumps_[static_cast<std::size_t>(row)].id())) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && !kept.contains(lumps_[static_cast<std::size_t>(row)].id()))
            --row;
        // Here row is the last kept row before the run, or -1, so the run spans row + 1 through
        // last.
        beginRemoveRows(QModelIndex(), row + 1, last);
        lumps_.erase(lumps_.begin() + row + 1, lumps_.begin() + last + 1);
        endRemoveRows();
    }
}

// Runs after the removals, so position.at() finds every id still present. order lists the
// surviving ids in their new order.
void VisibleLumpsModel::reorder(const std::vector<Lump>& lumps) {
    std::unordered_set<UUID> present;
    for (const auto& lump : lumps_)
        present.insert(lump.id());
    std::vector<UUID> order;
    std::unordered_map<UUID, int> position;
    for (const auto& lump : lumps) {
        if (!present.contains(lump.id())) continue;
        position[lump.id()] = static_cast<int>(order.size());
        order.push_back(lump.id());
    }
    std::vector<int> sequence;
    sequence.reserve(lumps_.size());
    for (const auto& lump : lumps_)
        sequence.push_back(position.at(lump.id()));
    // The rows are already in order when only insertions are left.
    if (std::is_sorted(sequence.begin(), sequence.end())) return;

    // The rows of a longest run already in the new order stay; the others move.
    const std::vector<bool> marked = longestIncreasing(sequence);
    const auto moves = std::count(marked.begin(), marked.end(), false);
    // More than 49 rows would need to move, so the whole order is applied as one layout change.
    if (moves > rowChangeLimit) return moveByLayout(order);
    std::vector<bool> staying(order.size(), false);
    for (std::size_t i = 0; i < sequence.size(); ++i)
        staying[static_cast<std::size_t>(sequence[i])] = marked[i];
    moveOneByOne(order, staying);
}

// Rows are looked up by a linear search each time, since rows_ is not kept up to date during
// moves.
void VisibleLumpsModel::moveOneByOne(const std::vector<UUID>& order, const std::vector<bool>& staying) {
    const auto rowOf = [this](const UUID& id) {
        const auto at =
            std::find_if(lumps_.begin(), lumps_.end(), [&](const Lump& l) { return l.id() == id; });
        return static_cast<int>(at - lumps_.begin());
    };
    // In the new order, each moving row goes right after the one before it there, which is in place by then.
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (staying[k]) continue;
        const int from = rowOf(order[k]);
        // Continuing the longestIncreasing example: rows [C,A,B,D] with C not staying give from 0
        // and to 3, which is the row after B. The destination passed to beginMoveRows counts rows
        // before the move, so the insert position is lowered by one; C lands at row 2.
        const int to = k == 0 ? 0 : rowOf(order[k - 1]) + 1;
        if (to == from) continue;
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
        Lump moved = std::move(lumps_[static_cast<std::size_t>(from)]);
        lumps_.erase(lumps_.begin() + from);
        lumps_.insert(lumps_.begin() + (to > from ? to - 1 : to), std::move(moved));
        endMoveRows();
    }
}

void VisibleLumpsModel::moveByLayout(const std::vector<UUID>& order) {
    // Persistent indexes such as selection and current item are moved to the row their lump takes
    // in the new order, so views keep them.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::unordered_map<UUID, int> newRow;
    for (int row = 0; row < static_cast<int>(order.size()); ++row)
        newRow[order[static_cast<std::size_t>(row)]] = row;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(this->index(newRow.at(lumps_[static_cast<std::size_t>(index.row())].id()), index.column()));
    std::vector<std::size_t> source(lumps_.size());
    for (std::size_t row = 0; row < lumps_.size(); ++row)
        source[static_cast<std::size_t>(newRow.at(lumps_[row].id()))] = row;
    std::vector<Lump> reordered;
    reordered.reserve(lumps_.size());
    for (const std::size_t row : source)
        reordered.push_back(std::move(lumps_[row]));
    lumps_ = std::move(reordered);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Runs after the removals and the reordering, so at each index i the new list and lumps_ agree on
// every earlier row. A run of new ids [i, end) therefore goes in at row i. Example: present [a,c]
// with new list [a,b,c] inserts b at row 1.
void VisibleLumpsModel::insertLumpRows(const std::vector<Lump>& lumps) {
    std::unordered_set<UUID> present;
    for (const auto& lump : lumps_)
        present.insert(lump.id());
    // The rows present are in the new order already: each run of new ones goes in where it belongs.
    std::size_t i = 0;
    while (i < lumps.size()) {
        if (present.contains(lumps[i].id())) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < lumps.size() && !present.contains(lumps[end].id()))
            ++end;
        beginInsertRows(QModelIndex(), static_cast<int>(i), static_cast<int>(end) - 1);
        lumps_.insert(lumps_.begin() + static_cast<std::ptrdiff_t>(i),
                      lumps.begin() + static_cast<std::ptrdiff_t>(i),
                      lumps.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        i = end;
    }
}

void VisibleLumpsModel::emitAllDataChanged() {
    if (lumps_.empty()) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The range is clamped to the rows that exist, so callers may pass a range of visible rows that
// runs past either end.
void VisibleLumpsModel::announce(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rowCount() - 1);
    if (firstRow > lastRow) return;
    emit dataChanged(index(firstRow, 0), index(lastRow, columnCount() - 1));
}

// Clearing the cache makes each content() call rebuild the badge from the model's current issues.
void VisibleLumpsModel::refreshIssues() {
    contents_.clear();
    emitAllDataChanged();
}

std::optional<int> VisibleLumpsModel::row(const UUID& id) const {
    const auto at = rows_.find(id);
    if (at == rows_.end()) return std::nullopt;
    return at->second;
}

const Lump* VisibleLumpsModel::lump(int row) const {
    if (row < 0 || row >= static_cast<int>(lumps_.size())) return nullptr;
    return &lumps_[static_cast<std::size_t>(row)];
}

const Lump* VisibleLumpsModel::lump(const UUID& id) const {
    const auto at = row(id);
    return at ? lump(*at) : nullptr;
}

// Answers from the lists saved at the start of the last setLumps, whatever happened to the current
// rows.
const Lump* VisibleLumpsModel::previousLump(const UUID& id) const {
    const auto at = previousRows_.find(id);
    if (at == previousRows_.end()) return nullptr;
    return &previousLumps_[static_cast<std::size_t>(at->second)];
}

// Built once per id and cached until the lumps or issues change. When the document model is gone,
// an empty content is returned.
TextureItemContent VisibleLumpsModel::content(int row) const {
    const Lump* lump = this->lump(row);
    if (!lump || !model_) return {};
    const auto cached = contents_.find(lump->id());
    if (cached != contents_.end()) return cached->second;
    // A static empty list is used so that a lump with no issues has something to be referenced.
    static const std::vector<radidu::Issue> none;
    const auto issues = model_->issues().find(lump->id());
    TextureItemContent made = TextureItemContent::make(
        *lump, model_->format(), issues == model_->issues().end() ? none : issues->second);
    contents_.emplace(lump->id(), made);
    return made;
}

int VisibleLumpsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lumps_.size());
}

int VisibleLumpsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

// Only the roles the tile content answers are passed to it; every other role gets an empty value.
QVariant VisibleLumpsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::AccessibleDescriptionRole:
    case TextureItemContent::contentRole:
        return content(index.row()).data(role);
    default:
        return {};
    }
}

Qt::ItemFlags VisibleLumpsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

} // namespace texelforge
