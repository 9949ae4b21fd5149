#pragma once
// The item model both browsers show: one row per visible lump of a window, in display order, answering each
// lump's tile content (name, detail, spoken label, badge). A new visible list is applied as row removals,
// moves and insertions when it changes the count of a non-empty list by at most 49 rows, so that views
// keep their selection and scroll position; else, and for a first fill, as a reset. Lumps with the same
// ids in the same order only change the rows' data. The list browser adds its columns in a subclass.
// Main thread; throws nothing.

#include "Grid/TextureItemContent.h"

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <optional>
#include <unordered_map>
#include <vector>

namespace texelforge {

class DocumentModel;

class VisibleLumpsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // How a new list was applied.
    enum class Change { none, data, rows, reset };

    // The largest change of the row count applied row by row; also the most rows moved one by one before a
    // new order is applied as a layout change.
    static constexpr int rowChangeLimit = 49;

    explicit VisibleLumpsModel(DocumentModel& model, QObject* parent = nullptr);

    DocumentModel* documentModel() const { return model_; }

    // Applies the lumps in their order; what the rows held before stays readable as the previous lumps.
    // Without `announce`, rows whose lump changed in place are not told of (the caller announces those it
    // shows).
    Change setLumps(std::vector<radidu::Lump> lumps, bool announce = true);
    const std::vector<radidu::Lump>& lumps() const { return lumps_; }
    std::optional<int> row(const radidu::UUID& id) const;
    const radidu::Lump* lump(int row) const;
    const radidu::Lump* lump(const QModelIndex& index) const { return lump(index.row()); }
    const radidu::Lump* lump(const radidu::UUID& id) const;
    // The lump the id had before the last setLumps(); null when it had none.
    const radidu::Lump* previousLump(const radidu::UUID& id) const;

    // The findings changed: every row's badge is read again.
    void refreshIssues();
    // The same without telling the views, which are told of the rows they show by announce().
    void forgetContents() { contents_.clear(); }
    void announce(int firstRow, int lastRow);
    TextureItemContent content(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuildRows();
    void removeLumpRows(const std::vector<radidu::Lump>& lumps);
    void reorder(const std::vector<radidu::Lump>& lumps);
    void moveOneByOne(const std::vector<radidu::UUID>& order, const std::vector<bool>& staying);
    void moveByLayout(const std::vector<radidu::UUID>& order);
    void insertLumpRows(const std::vector<radidu::Lump>& lumps);
    void emitAllDataChanged();

    QPointer<DocumentModel> model_;
    std::vector<radidu::Lump> lumps_;
    std::unordered_map<radidu::UUID, int> rows_;
    std::vector<radidu::Lump> previousLumps_;
    std::unordered_map<radidu::UUID, int> previousRows_;
    mutable std::unordered_map<radidu::UUID, TextureItemContent> contents_;
};

} // namespace texelforge
