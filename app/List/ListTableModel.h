#pragma once
// The list browser's item model: the shared rows of visible lumps with the seven columns of ListColumn.
// Each cell answers its text, alignment and spoken text; the name and issues cells also the tile content
// (badge, whether there is a picture). The "#" column reads the lump's position in the whole container,
// kept here from the container of the last visible list. Header data give each column's title, tooltip,
// accessible name, alignment and first sort direction. Main thread; throws nothing.

#include "Browser/VisibleLumpsModel.h"
#include "List/ListColumn.h"

#include "RADIdu/Model/TextureContainer.h"

#include <optional>
#include <unordered_map>

namespace texelforge {

class ListTableModel : public VisibleLumpsModel {
    Q_OBJECT

public:
    using VisibleLumpsModel::VisibleLumpsModel;

    // The 1-based positions of every lump of the container, in file order.
    void setPositions(const radidu::TextureContainer& container);
    std::optional<int> position(const radidu::UUID& id) const;

    // What a text cell shows; empty for the name's thumbnail and the issues column.
    QString text(const radidu::Lump& lump, ListColumn column) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::unordered_map<radidu::UUID, int> positions_;
};

} // namespace texelforge
