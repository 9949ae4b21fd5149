// Repairs of the selected or all textures that keep the set of textures as it is, and the request to
// export the selected ones.

#include "Document/DocumentModel.h"

#include "RADIdu/Imaging/FullbrightRemoval.h"

#include <algorithm>
#include <unordered_map>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {

bool isMistyped(const Lump& lump) {
    return lump.storedTextureType().has_value();
}

} // namespace

void DocumentModel::removeFullbrightsFromSelection() {
    // Only textures whose count has arrived and found fullbright pixels are candidates.
    std::set<UUID> candidates;
    for (const auto& lump : selectedLumps()) {
        if (fullbrightIssues_.contains(lump.id())) candidates.insert(lump.id());
    }
    std::unordered_map<UUID, radidu::MipTexture> results;
    for (const auto& lump : container_->lumps) {
        const auto* texture = lump.mipTexture();
        if (!texture || !candidates.contains(lump.id())) continue;
        const auto kind = profile_->classify(lump.facts());
        if (auto rewritten = radidu::FullbrightRemoval::removingFullbrights(*texture, kind, *profile_))
            results.insert_or_assign(lump.id(), std::move(*rewritten));
    }
    if (results.empty()) return;

    radidu::TextureContainer edited = *container_;
    for (auto& lump : edited.lumps) {
        // A different payload drops the kept entry, so the next save encodes the texture anew.
        if (auto found = results.find(lump.id()); found != results.end())
            lump.setPayload(radidu::LumpPayload(found->second));
    }
    //: Undo action name and context menu item
    applyEdit(std::move(edited),
              tr("Remove Fullbright Pixels from %n Textures", nullptr, static_cast<int>(results.size())));
}

void DocumentModel::repairSelectedTextureTypes() {
    radidu::TextureContainer edited = *container_;
    std::int64_t count = 0;
    for (auto& lump : edited.lumps) {
        if (!isMistyped(lump) || !selection_.contains(lump.id())) continue;
        format_->repairStoredTextureType(lump);
        ++count;
    }
    if (count == 0) return;
    //: Undo action name and context menu item
    applyEdit(std::move(edited), tr("Repair %n Texture Types", nullptr, static_cast<int>(count)));
}

void DocumentModel::repairTextureTypes() {
    radidu::TextureContainer edited = *container_;
    std::int64_t count = 0;
    for (auto& lump : edited.lumps) {
        if (!isMistyped(lump)) continue;
        format_->repairStoredTextureType(lump);
        ++count;
    }
    if (count == 0) return;
    //: Undo action name and context menu item
    applyEdit(std::move(edited), tr("Repair %n Texture Types", nullptr, static_cast<int>(count)));
}

std::int64_t DocumentModel::selectedMistypedTextureCount() const {
    const auto lumps = selectedLumps();
    return std::count_if(lumps.begin(), lumps.end(), isMistyped);
}

std::int64_t DocumentModel::mistypedTextureCount() const {
    return std::count_if(container_->lumps.begin(), container_->lumps.end(), isMistyped);
}

void DocumentModel::exportSelection() {
    std::vector<UUID> ids;
    for (const auto& lump : selectedLumps()) {
        if (lump.payload().isMipTexture()) ids.push_back(lump.id());
    }
    if (ids.empty() || exportProgress_) return;
    gridCommands_->send(GridCommand::exportTextures(std::move(ids)));
}

} // namespace texelforge
