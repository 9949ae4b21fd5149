/*
 * Keeps weak pointers to the registered models. Readers skip entries whose model is gone. Register
 * and unregister also purge those entries and emit entriesChanged whenever the list actually
 * shrinks or grows.
 */
#include "Document/OpenDocuments.h"

#include "Document/DocumentModel.h"

#include <algorithm>

namespace texelforge {

std::vector<DocumentModel*> OpenDocuments::models() const {
    std::vector<DocumentModel*> result;
    for (const auto& entry : entries_) {
        if (entry) result.push_back(entry.data());
    }
    return result;
}

void OpenDocuments::registerModel(DocumentModel& model) {
    // Dead entries are dropped first so the list does not keep windows that went away without
    // unregistering; that removal alone already emits.
    if (std::erase_if(entries_, [](const QPointer<DocumentModel>& entry) { return entry.isNull(); }) > 0)
        emit entriesChanged();
    if (std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry == &model; }))
        return;
    entries_.emplace_back(&model);
    emit entriesChanged();
}

void OpenDocuments::unregisterModel(DocumentModel& model) {
    const auto removed = std::erase_if(
        entries_, [&](const QPointer<DocumentModel>& entry) { return entry.isNull() || entry == &model; });
    if (removed > 0) emit entriesChanged();
}

std::vector<DocumentModel*> OpenDocuments::others(const DocumentModel& than) const {
    std::vector<DocumentModel*> result = models();
    std::erase(result, &than);
    return result;
}

} // namespace texelforge
