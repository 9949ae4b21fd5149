#pragma once
// The selection of a browser's view in terms of the model's ids: the rows a view shows selected, the ids
// they hold, and the selection of whole rows for a set of ids (ids the view does not show are left out).
// Main thread; throws nothing.

#include "Browser/VisibleLumpsModel.h"
#include "Document/DocumentModel.h"

#include <QItemSelection>
#include <QItemSelectionModel>

#include <vector>

namespace texelforge::BrowserSelection {

// Ascending, each row once.
std::vector<int> selectedRows(const QItemSelectionModel& selection);
DocumentModel::Selection ids(const VisibleLumpsModel& model, const std::vector<int>& rows);
// The rows of the ids the model shows, ascending.
std::vector<int> rows(const VisibleLumpsModel& model, const DocumentModel::Selection& ids);
// Whole rows, in runs.
QItemSelection rowSelection(const VisibleLumpsModel& model, const std::vector<int>& rows);
// The lumps of the rows, in row order.
std::vector<radidu::Lump> lumps(const VisibleLumpsModel& model, const std::vector<int>& rows);

} // namespace texelforge::BrowserSelection
