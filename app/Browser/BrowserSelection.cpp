/*
 * Converts between Qt's item selection over the visible-lumps model and the document's id-based
 * selection, with rows as the common form. selectedRows and rows each give sorted row lists. ids
 * and lumps map rows to lump data, skipping rows the model has no lump for. rowSelection turns
 * rows back into whole-row ranges.
 */
#include "Browser/BrowserSelection.h"

#include <algorithm>

namespace texelforge::BrowserSelection {

std::vector<int> selectedRows(const QItemSelectionModel& selection) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection.selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    // Overlapping ranges can list a row twice, so duplicates go after sorting.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

DocumentModel::Selection ids(const VisibleLumpsModel& model, const std::vector<int>& rows) {
    DocumentModel::Selection result;
    for (const int row : rows) {
        if (const radidu::Lump* lump = model.lump(row)) result.insert(lump->id());
    }
    return result;
}

std::vector<int> rows(const VisibleLumpsModel& model, const DocumentModel::Selection& ids) {
    std::vector<int> result;
    for (const radidu::UUID& id : ids) {
        if (const auto row = model.row(id)) result.push_back(*row);
    }
    std::sort(result.begin(), result.end());
    return result;
}

QItemSelection rowSelection(const VisibleLumpsModel& model, const std::vector<int>& rows) {
    QItemSelection selection;
    const int lastColumn = model.columnCount() - 1;
    // Groups runs of consecutive rows into one range spanning every column, and expects the rows
    // to be ascending. For example, rows 2, 3, 4, 7 give the ranges 2–4 and 7–7.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        selection.select(model.index(rows[i], 0), model.index(rows[j - 1], lastColumn));
        i = j;
    }
    return selection;
}

std::vector<radidu::Lump> lumps(const VisibleLumpsModel& model, const std::vector<int>& rows) {
    std::vector<radidu::Lump> result;
    for (const int row : rows) {
        if (const radidu::Lump* lump = model.lump(row)) result.push_back(*lump);
    }
    return result;
}

} // namespace texelforge::BrowserSelection
