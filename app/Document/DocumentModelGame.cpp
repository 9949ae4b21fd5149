// The window model's game: the user's choice, where it is remembered, how a file's game is settled, and
// the note after textures of another game came in.

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"

#include "TexelforgeKit/Games/GameTag.h"

#include "RADIdu/Imaging/GameConversion.h"

#include <algorithm>

namespace texelforge {

using radidu::GameProfileRegistry;

std::vector<DocumentModel::ProfilePointer> DocumentModel::otherGames() const {
    auto games = GameProfileRegistry::standard().games(format_->id());
    std::erase_if(games, [this](const ProfilePointer& game) { return game->id() == profile_->id(); });
    return games;
}

void DocumentModel::newWAD(const ProfilePointer& target) {
    if (!target || target->id() == profile_->id() || container_->lumps.empty()) return;
    WADDocument::handOff({WADDocument::InitialContent::Converted{container_->lumps, profile_, target}});
    // The new document takes the content; its window converts the textures as its first edit.
    DocumentController::shared().newDocument();
}

void DocumentModel::chooseGame(const ProfilePointer& game) {
    document_->setChosenGame(game->id());
    gameMemory_.set(QString::fromStdString(game->id()), fileURL_);
    if (fileURL_) writeGameTag();
    setProfile(game);
}

void DocumentModel::tagFileWithChosenGame() {
    const auto chosen = document_->chosenGame();
    if (fileURL_ && chosen) writeGameTag();
}

void DocumentModel::writeGameTag() {
    DocumentController::writeGameTag(document_, *fileURL_);
}

void DocumentModel::fileURLChangedForGame(const std::optional<std::filesystem::path>& old) {
    if (!fileURL_) return;
    // Chosen by the user, handed to a new window or carried over from the save that wrote this file: it
    // follows the document to its file.
    if (const auto chosen = document_->chosenGame()) {
        gameMemory_.set(QString::fromStdString(*chosen), fileURL_);
        writeGameTag();
        return;
    }
    // Moved or renamed without a game ever chosen: what was settled for the old file stays.
    if (old) return;

    // Only games the file's format can hold count; a Half-Life tag on a WAD2 file is ignored.
    const auto candidates = GameProfileRegistry::standard().games(format_->id());
    const auto candidate = [&candidates](const std::optional<std::string>& id) -> ProfilePointer {
        if (!id) return nullptr;
        const auto found =
            std::ranges::find_if(candidates, [&id](const auto& game) { return game->id() == *id; });
        return found == candidates.end() ? nullptr : *found;
    };
    ProfilePointer game = candidate(texelforgekit::GameTag::read(*fileURL_));
    if (!game) {
        const auto remembered = gameMemory_.value(fileURL_);
        game = candidate(remembered ? std::optional(remembered->toStdString()) : std::nullopt);
        // Remembered but not on the file: the file learns it, for the previews and the actions.
        if (game) {
            document_->setChosenGame(game->id());
            writeGameTag();
        }
    }
    // Neither: the game detected when the file was read stays, and nothing is written.
    if (!game) return;
    document_->setChosenGame(game->id());
    setProfile(game);
}

radidu::Lump DocumentModel::inThisGame(const radidu::Lump& lump, const ProfilePointer& from) {
    if (from->id() == profile_->id()) return lump;
    if (const auto found = missingConversions_.find(lump.id());
        found != missingConversions_.end() && found->second.fromGame == from->id() &&
        found->second.toGame == profile_->id() && found->second.source == lump)
        return found->second.converted;
    auto converted = radidu::GameConversion(from, profile_, format_).convert(lump);
    missingConversions_.insert_or_assign(lump.id(),
                                         MissingConversion{lump, from->id(), profile_->id(), converted});
    return converted;
}

void DocumentModel::noteConversion(const radidu::TextureContainer& old,
                                   const radidu::TextureContainer& current) {
    if (pendingConversion_.empty()) {
        setConversionNote(std::nullopt);
        return;
    }
    std::unordered_map<radidu::UUID, const radidu::Lump*> before;
    before.reserve(old.lumps.size());
    for (const auto& lump : old.lumps)
        before.insert_or_assign(lump.id(), &lump);
    // Converted textures that came in, or whose pixels the edit changed.
    const auto count = std::ranges::count_if(current.lumps, [&](const radidu::Lump& lump) {
        if (!pendingConversion_.contains(lump.id())) return false;
        const auto found = before.find(lump.id());
        return found == before.end() || !(found->second->payload() == lump.payload());
    });
    pendingConversion_.clear();
    if (count < 1) {
        setConversionNote(std::nullopt);
        return;
    }
    //: Status bar, after textures of another game were added
    setConversionNote(tr("%n textures converted to this WAD’s colors", nullptr, static_cast<int>(count)));
}

} // namespace texelforge
