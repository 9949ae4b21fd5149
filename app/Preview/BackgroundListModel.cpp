/*
 * Turns the controller's background groups into flat rows for the popover list and fills in
 * thumbnails lazily. setGroups and setSearch both rebuild rows_ under a model reset; each Row
 * points back into groups_ by group and entry index, so rows_ holds only while groups_ stays
 * unchanged. data starts a thumbnail the first time a row's image is wanted and marks it pending
 * in thumbnails_; the render callback stores the image and signals every row showing that lump.
 * cancelThumbnails cancels that work, starts a new token and forgets the pending marks, so those
 * thumbnails are asked for again.
 */
#include "Preview/BackgroundListModel.h"

#include "Preview/BackgroundThumbnail.h"
#include "Style/Theme.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QFont>

namespace texelforge {

BackgroundListModel::BackgroundListModel(QObject* parent) : QAbstractListModel(parent) {}

BackgroundListModel::~BackgroundListModel() {
    // Cancels the thumbnail work still running, whose callbacks capture this model by raw pointer.
    work_.cancel();
}

void BackgroundListModel::cancelThumbnails() {
    work_.cancel();
    // A fresh token for later requests; the old one stays cancelled.
    work_ = CancelToken();
    // Drops only the pending marks, the empty optionals; finished thumbnails stay cached.
    std::erase_if(thumbnails_, [](const auto& entry) { return !entry.second; });
}

void BackgroundListModel::setGroups(std::vector<QuickLookController::BackgroundGroup> groups) {
    groups_ = std::move(groups);
    rebuild();
}

void BackgroundListModel::setSearch(const QString& search) {
    if (search_ == search) return;
    search_ = search;
    rebuild();
}

void BackgroundListModel::rebuild() {
    beginResetModel();
    rows_.clear();
    // Two passes: the first counts groups with matches, so headers appear only when at least two
    // groups survive the filter; a search matching in one WAD alone shows its textures without a
    // header.
    std::vector<std::vector<std::size_t>> kept(groups_.size());
    std::size_t groupsKept = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const auto& references = groups_[g].references;
        for (std::size_t e = 0; e < references.size(); ++e)
            if (search_.isEmpty() ||
                QString::fromStdString(references[e].lump.name()).contains(search_, Qt::CaseInsensitive))
                kept[g].push_back(e);
        if (!kept[g].empty()) ++groupsKept;
    }
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (kept[g].empty()) continue;
        // A header row carries no entry index, which is how isHeader and entry tell it apart.
        if (groupsKept >= 2) rows_.push_back({groups_[g].title, g, std::nullopt});
        for (const std::size_t e : kept[g])
            rows_.push_back({QString::fromStdString(groups_[g].references[e].lump.name()), g, e});
    }
    endResetModel();
}

int BackgroundListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

bool BackgroundListModel::isHeader(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) && !rows_[static_cast<std::size_t>(row)].entry;
}

const QuickLookController::BackgroundEntry* BackgroundListModel::entry(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const Row& found = rows_[static_cast<std::size_t>(row)];
    if (!found.entry) return nullptr;
    // Points into groups_, so the pointer lasts only until the next setGroups.
    return &groups_[found.group].references[*found.entry];
}

Qt::ItemFlags BackgroundListModel::flags(const QModelIndex& index) const {
    // Headers are neither enabled nor selectable, so the view cannot pick them.
    if (!index.isValid() || isHeader(index.row())) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void BackgroundListModel::requestThumbnail(const QuickLookController::BackgroundEntry& entry) const {
    const radidu::UUID id = entry.lump.id();
    // Each lump id is asked for once; an entry already pending or drawn, one without a model or a
    // lump without a mip texture is skipped.
    if (thumbnails_.contains(id) || !entry.model || !entry.lump.mipTexture()) return;
    thumbnails_.emplace(id, std::nullopt);
    ++requested_;
    // The request starts from the const data(), and the callback changes the cache.
    auto* self = const_cast<BackgroundListModel*>(this);
    BackgroundThumbnail::render(*entry.model, entry.lump, work_, self, [self, id](std::optional<QImage> image) {
        // A failed render keeps its pending mark, so it is not retried until cancelThumbnails
        // clears it.
        if (!image) return;
        self->thumbnails_[id] = std::move(image);
        // Rows are searched by id because rows_ may have been rebuilt since the request.
        for (int row = 0; row < self->rowCount(); ++row)
            if (const auto* shown = self->entry(row); shown && shown->lump.id() == id)
                emit self->dataChanged(self->index(row), self->index(row), {thumbnailRole});
    });
}

QVariant BackgroundListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case isHeaderRole:
        return !row.entry;
    case sizeTextRole:
        // Headers and lumps without a mip texture give no size text.
        if (const auto* shown = entry(index.row()); shown && shown->lump.mipTexture())
            return texelforgekit::LumpDescription::dimensions(*shown->lump.mipTexture());
        return {};
    case thumbnailRole:
        if (const auto* shown = entry(index.row())) {
            // Asking for the image is what starts its rendering; until it arrives the role gives
            // an empty value.
            requestThumbnail(*shown);
            const auto found = thumbnails_.find(shown->lump.id());
            if (found != thumbnails_.end() && found->second) return *found->second;
        }
        return {};
    default:
        return {};
    }
}

} // namespace texelforge
