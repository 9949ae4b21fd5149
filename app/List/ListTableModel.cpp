/*
 * Builds on VisibleLumpsModel's rows. Each cell's text is derived from the row's lump and the
 * document model, alignment and header data come from ListColumn, and contentRole hands the row's
 * TextureItemContent to the delegate for the name and issue cells. positions_ maps lump IDs to
 * their 1-based place in the container, filled by setPositions. The # column therefore shows the
 * file position whatever order the visible rows are in.
 */
#include "List/ListTableModel.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"
#include "TexelforgeKit/Text/LumpDescription.h"

namespace texelforge {

using radidu::Lump;
namespace LumpDescription = texelforgekit::LumpDescription;

// Example: lumps A, B, C give 1, 2, 3. try_emplace keeps the first position if an ID appears
// twice.
void ListTableModel::setPositions(const radidu::TextureContainer& container) {
    positions_.clear();
    positions_.reserve(container.lumps.size());
    for (std::size_t i = 0; i < container.lumps.size(); ++i)
        positions_.try_emplace(container.lumps[i].id(), static_cast<int>(i) + 1);
}

std::optional<int> ListTableModel::position(const radidu::UUID& id) const {
    const auto at = positions_.find(id);
    // An ID not in the container gives no position, and its # cell stays empty.
    if (at == positions_.end()) return std::nullopt;
    return at->second;
}

QString ListTableModel::text(const Lump& lump, ListColumn column) const {
    DocumentModel* model = documentModel();
    // Without a document model every cell's text is empty.
    if (!model) return {};
    // This is null for a lump that is no mip texture; its dimensions cell is then empty.
    const radidu::MipTexture* texture = lump.mipTexture();
    switch (column.value()) {
    case ListColumn::position: {
        const auto at = position(lump.id());
        return at ? QString::number(*at) : QString();
    }
    case ListColumn::issues:
        return {};
    case ListColumn::name:
        return Text::toQString(lump.name());
    case ListColumn::dimensions:
        return texture ? LumpDescription::dimensions(*texture) : QString();
    // The surface title combines the category from the lump and profile, the animation frame,
    // translucency and the decal flag.
    case ListColumn::kind: {
        const radidu::GameProfile& profile = model->profile();
        const radidu::LumpFacts facts = lump.facts();
        return LumpDescription::kindTitle(texelforgekit::TextureCategory::kind(lump, profile),
                                          profile.animationFrame(facts), profile.isTranslucent(facts),
                                          model->isDecal(lump));
    }
    case ListColumn::colors: {
        // With no colour count the cell is empty rather than showing zero.
        const auto count = model->colorCount(lump);
        return count ? QString::number(*count) : QString();
    }
    case ListColumn::size:
        return LumpDescription::byteCount(model->format().encodedSize(lump));
    }
    return {};
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no columns.
    return parent.isValid() ? 0 : static_cast<int>(ListColumn::allCases.size());
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
    // checkIndex rejects invalid and child indexes and bounds the column by columnCount, so the
    // allCases lookup below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Lump* lump = this->lump(index.row());
    // A row with no lump answers nothing for every role.
    if (!lump) return {};
    const ListColumn column = ListColumn::allCases[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return text(*lump, column);
    case Qt::TextAlignmentRole:
        return static_cast<int>(column.alignment());
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        // Text cells are read as they are; the badge and the name have words of their own.
        if (column == ListColumn::issues) {
            const auto issue = content(index.row()).issue;
            return issue ? QVariant(issue->description) : QVariant();
        }
        // The name column gets a spoken label but no tooltip; other text cells return nothing
        // here.
        if (column == ListColumn::name && role == Qt::AccessibleTextRole)
            return content(index.row()).accessibilityLabel;
        return {};
    case TextureItemContent::contentRole:
        // Only the two columns whose delegate branches read contentRole get it.
        if (column == ListColumn::name || column == ListColumn::issues)
            return QVariant::fromValue(content(index.row()));
        return {};
    default:
        return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections answer nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn column = ListColumn::allCases[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.title();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return column.help();
    case Qt::TextAlignmentRole:
        return static_cast<int>(column.alignment());
    case Qt::InitialSortOrderRole:
        // Every sortable column starts ascending; the issues column gives an empty variant.
        return column.sortOrder() ? QVariant(static_cast<int>(Qt::AscendingOrder)) : QVariant();
    default:
        return {};
    }
}

} // namespace texelforge
