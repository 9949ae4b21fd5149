// The edits that change which textures a WAD holds and what they are called: insertion with its name
// conflicts, a new window's content, conversion from other games, rename, delete and duplicate.

#include "Document/DocumentModel.h"

#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Imaging/GameConversion.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {

// The single lower-casing used for every name comparison below: the name sets, the firstOfName
// keys and the rename clash check all depend on it.
std::string lowercased(const std::string& name) {
    return radidu::UnicodeText::lowercased(name);
}

} // namespace

// Each edit in this file builds a whole edited copy of the container and commits it here, with its
// undo action name and the current container.
void DocumentModel::applyEdit(radidu::TextureContainer container, const QString& actionName) {
    replaceContainer(std::move(container), container_, actionName);
}

// Inserting

void DocumentModel::insert(std::vector<Lump> lumps, const QString& actionName,
                           PendingInsertion::Completion completion) {
    // With nothing to insert, the caller hears 0 at once, and any insertion already waiting for an
    // answer is left alone.
    if (lumps.empty()) {
        if (completion) completion(0);
        return;
    }

    PendingInsertion insertion;
    insertion.actionName = actionName;
    insertion.completion = std::move(completion);
    insertion.lumps.reserve(lumps.size());
    // Conversion marks move from the incoming ids to the ids of their copies. pendingConversion_
    // then holds only these, so marks for lumps outside this batch are dropped. For example, if A
    // was marked by converted() and copied as A', the set becomes {A'}.
    std::set<UUID> marked;
    for (const auto& lump : lumps) {
        Lump copy = lump.copy();
        if (pendingConversion_.contains(lump.id())) marked.insert(copy.id());
        insertion.lumps.push_back(std::move(copy));
    }
    pendingConversion_ = std::move(marked);

    // Two incoming lumps of one name clash with each other even when the WAD has no such name.
    auto names = existingNames();
    // Each index whose lower-cased name is already taken becomes a conflict. With an empty WAD and
    // incoming "a", "A", only index 1 conflicts. With "wall1" in the WAD and incoming "WALL1",
    // "Wall1", both 0 and 1 conflict.
    for (std::size_t i = 0; i < insertion.lumps.size(); ++i) {
        if (!names.insert(lowercased(insertion.lumps[i].name())).second)
            insertion.conflicts.push_back(static_cast<std::int64_t>(i));
    }

    if (insertion.conflicts.empty()) {
        finishInsertion(std::move(insertion));
        return;
    }
    // One question at a time: the insertion that waited is given up, and its caller told so that it can
    // clean up after itself.
    std::optional<PendingInsertion> replaced = std::exchange(pendingInsertion_, std::nullopt);
    setPendingInsertion(std::move(insertion));
    if (replaced && replaced->completion) replaced->completion(std::nullopt);
}

// Works on a copy and answers the first conflict that has no choice yet. If every conflict is
// already answered, nothing happens.
void DocumentModel::resolveConflict(ConflictChoice choice, bool applyToAll) {
    if (!pendingInsertion_) return;
    PendingInsertion insertion = *pendingInsertion_;
    const auto open = std::find_if(insertion.conflicts.begin(), insertion.conflicts.end(),
                                   [&](std::int64_t at) { return !insertion.choices.contains(at); });
    if (open == insertion.conflicts.end()) return;
    // try_emplace keeps answers given one by one. With conflicts [0, 3, 5], 0 already skipped and
    // Replace All chosen, only 3 and 5 become replace.
    if (applyToAll) {
        for (const std::int64_t at : insertion.conflicts)
            insertion.choices.try_emplace(at, choice);
    } else {
        insertion.choices.emplace(*open, choice);
    }
    if (insertion.remainingConflicts() > 0) {
        setPendingInsertion(std::move(insertion));
        return;
    }
    // The question is cleared before finishing, so completion callbacks run with no insertion
    // pending.
    setPendingInsertion(std::nullopt);
    finishInsertion(std::move(insertion));
}

void DocumentModel::cancelInsertion() {
    if (!pendingInsertion_) return;
    PendingInsertion insertion = std::move(*pendingInsertion_);
    setPendingInsertion(std::nullopt);
    if (insertion.completion) insertion.completion(std::nullopt);
}

// Replace overwrites the first existing lump of the same lower-cased name. Skip drops the lump. No
// choice, or a replace with no target left, appends the lump under a unique name.
void DocumentModel::finishInsertion(PendingInsertion insertion) {
    // The container as it is now: it may have changed while the user was asked.
    std::vector<Lump> working = container_->lumps;
    auto names = existingNames();
    std::vector<UUID> changed;
    std::set<UUID> marked = pendingConversion_;
    // The first lump of each lower-cased name, made once: looking each replaced name up by lower-casing
    // every name again made Replace All quadratic.
    std::unordered_map<std::string, std::size_t> firstOfName;
    firstOfName.reserve(working.size() + insertion.lumps.size());
    for (std::size_t i = 0; i < working.size(); ++i)
        firstOfName.try_emplace(lowercased(working[i].name()), i);

    const auto append = [&](Lump lump) {
        std::string lower = lowercased(lump.name());
        if (names.contains(lower)) {
            // A name already taken, whether in the WAD or by an earlier append in this batch, is
            // made unique by the game's name rules.
            lump.setName(profile_->nameRules().uniqueName(lump.name(), names));
            lower = lowercased(lump.name());
        }
        // Appended lumps are registered too. So with incoming "a" then "A" (replace), "A"
        // overwrites the "a" just appended instead of being added.
        firstOfName.try_emplace(lower, working.size());
        names.insert(std::move(lower));
        changed.push_back(lump.id());
        working.push_back(std::move(lump));
    };

    for (std::size_t i = 0; i < insertion.lumps.size(); ++i) {
        Lump& lump = insertion.lumps[i];
        const auto found = insertion.choices.find(static_cast<std::int64_t>(i));
        const auto choice = found == insertion.choices.end() ? std::nullopt : std::optional(found->second);
        if (choice == ConflictChoice::skip) continue;
        if (choice == ConflictChoice::replace) {
            // The target takes the incoming name, which lower-cases the same: the map stays current.
            if (const auto first = firstOfName.find(lowercased(lump.name())); first != firstOfName.end()) {
                Lump& target = working[first->second];
                // The target stays where it is, with its id and metadata; its kept entry goes only when
                // its payload or name really change.
                target.setPayload(lump.payload());
                target.setName(lump.name());
                format_->repairStoredTextureType(target);
                changed.push_back(target.id());
                // The incoming lump never enters the container, so its conversion mark passes to
                // the target it overwrote.
                if (marked.contains(lump.id())) marked.insert(target.id());
                continue;
            }
        }
        append(std::move(lump));
    }

    // When everything was skipped, no edit and no undo step are made, and the caller hears 0.
    if (changed.empty()) {
        if (insertion.completion) insertion.completion(0);
        return;
    }
    // The marks are in place before the edit is committed, which is when they are read.
    pendingConversion_ = std::move(marked);
    applyEdit(radidu::TextureContainer(std::move(working), container_->formatID, container_->gameProfileID),
              insertion.actionName);
    setSelection(Selection(changed.begin(), changed.end()));
    gridCommands_->send(GridCommand::reveal(changed.back()));
    // The count covers lumps both appended and replaced, and matches the new selection.
    if (insertion.completion) insertion.completion(static_cast<std::int64_t>(changed.size()));
}

// A new window's content

void DocumentModel::add(WADDocument::InitialContent content) {
    // A content without a game keeps the current one.
    const auto choose = [this](const ProfilePointer& game) {
        if (game) chooseGame(game);
    };
    std::visit(
        [this, &choose](auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, WADDocument::InitialContent::Maps>) {
                choose(value.import.game);
                addTextures(value.import, [] {});
            } else if constexpr (std::is_same_v<Case, WADDocument::InitialContent::Lumps>) {
                choose(value.game);
                insert(std::move(value.lumps), value.actionName);
            } else if constexpr (std::is_same_v<Case, WADDocument::InitialContent::Converted>) {
                // The game is chosen first: chooseGame sets the profile, and converted() converts
                // into the current profile.
                choose(value.to);
                auto lumps = converted(value.lumps, value.from);
                // The undo name counts only mip textures, though every lump is inserted.
                const auto textures = std::count_if(lumps.begin(), lumps.end(), [](const Lump& lump) {
                    return lump.payload().isMipTexture();
                });
                //: Undo action name: a new WAD made with another WAD's textures in another game's colors
                insert(std::move(lumps),
                       tr("Add %n Converted Textures", nullptr, static_cast<int>(textures)));
            } else {
                choose(value.game);
            }
        },
        content.value);
}

// Conversion from other games

std::vector<Lump> DocumentModel::converted(const std::vector<Lump>& lumps, const ProfilePointer& game) {
    // With no source game, or the current one, the lumps come back as they are and nothing is
    // marked.
    if (!game || game->id() == profile_->id()) return lumps;
    const radidu::GameConversion conversion(game, profile_);
    auto result = conversion.convert(lumps);
    // A texture the conversion had to leave as it was is not counted as converted.
    const std::unordered_set<UUID> unconverted(result.unconverted.begin(), result.unconverted.end());
    for (const auto& lump : result.lumps) {
        if (lump.payload().isMipTexture() && !unconverted.contains(lump.id()))
            pendingConversion_.insert(lump.id());
    }
    return std::move(result.lumps);
}

// Each game's lumps are converted in one call, and every result is put back in its item's slot.
// For example, items [q1 Quake, h Half-Life, q2 Quake] give groups Quake→[0, 2] and Half-Life→[1]:
// made[0] and made[1] of the Quake call refill slots 0 and 2. This relies on converted() returning
// its lumps in the order given.
std::vector<Lump> DocumentModel::converted(const std::vector<LumpFromGame>& items) {
    std::vector<Lump> result;
    result.reserve(items.size());
    // Groups by game, in the order the games first appear.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < items.size(); ++i) {
        result.push_back(items[i].lump);
        // Items without a game join the current profile's group. converted() then gets a null or
        // current game and leaves them unchanged.
        const std::string id = items[i].game ? items[i].game->id() : profile_->id();
        auto [group, added] = groups.try_emplace(id);
        if (added) order.push_back(id);
        group->second.push_back(i);
    }
    for (const auto& id : order) {
        const auto& indices = groups[id];
        std::vector<Lump> lumps;
        lumps.reserve(indices.size());
        for (const std::size_t at : indices)
            lumps.push_back(std::move(result[at]));
        auto made = converted(lumps, items[indices.front()].game);
        for (std::size_t k = 0; k < indices.size(); ++k)
            result[indices[k]] = std::move(made[k]);
    }
    return result;
}

// Rename, delete, duplicate

std::optional<RenameError> DocumentModel::renameProblem(const UUID& id, const std::string& name) const {
    // The game's name rules come first. Then any other lump with the same lower-cased name is a
    // duplicate; the lump itself is excluded, so "Wall" can become "WALL".
    if (auto problems = profile_->nameRules().problems(name); !problems.empty())
        return RenameError::invalid(std::move(problems));
    const std::string lower = lowercased(name);
    const bool taken = std::any_of(container_->lumps.begin(), container_->lumps.end(), [&](const Lump& lump) {
        return lump.id() != id && lowercased(lump.name()) == lower;
    });
    if (taken) return RenameError::duplicate();
    return std::nullopt;
}

void DocumentModel::rename(const UUID& id, const std::string& name) {
    const auto index = container_->indexOf(id);
    // An unknown id or an exactly equal name does nothing, so no undo step is made. A change of
    // case alone goes on.
    if (!index || container_->lumps[*index].name() == name) return;
    // A rejected name is thrown as the RenameError itself, and the container is left untouched.
    if (auto problem = renameProblem(id, name)) throw std::move(*problem);
    radidu::TextureContainer edited = *container_;
    edited.lumps[*index].setName(name);
    applyEdit(std::move(edited), tr("Rename Texture"));
    gridCommands_->send(GridCommand::reveal(id));
}

void DocumentModel::deleteLumps(const std::set<UUID>& ids) {
    if (ids.empty()) return;
    radidu::TextureContainer edited = *container_;
    // Ids that match no lump are ignored; the undo name counts only the lumps actually removed.
    const auto removed =
        std::erase_if(edited.lumps, [&](const Lump& lump) { return ids.contains(lump.id()); });
    //: Undo action name
    applyEdit(std::move(edited), tr("Delete %n Textures", nullptr, static_cast<int>(removed)));
    // The selection loses the deleted ids and keeps the rest.
    Selection kept;
    std::set_difference(selection_.begin(), selection_.end(), ids.begin(), ids.end(),
                        std::inserter(kept, kept.end()));
    setSelection(std::move(kept));
}

void DocumentModel::duplicate(const std::set<UUID>& ids) {
    std::vector<Lump> copies;
    auto names = existingNames();
    const auto rules = profile_->nameRules();
    // Only lumps both in ids and currently selected are copied, in selectedLumps() order.
    for (const auto& source : selectedLumps()) {
        if (!ids.contains(source.id())) continue;
        std::string name = rules.uniqueName(source.name(), names);
        // Each new name is added to the taken set, so two copies of one source get different
        // names.
        names.insert(lowercased(name));
        copies.push_back(source.copy(std::move(name)));
    }
    if (copies.empty()) return;

    radidu::TextureContainer edited = *container_;
    Selection selected;
    // Copies go to the end of the WAD and become the selection.
    for (auto& copy : copies) {
        selected.insert(copy.id());
        edited.lumps.push_back(std::move(copy));
    }
    //: Undo action name
    applyEdit(std::move(edited), tr("Duplicate %n Textures", nullptr, static_cast<int>(selected.size())));
    setSelection(std::move(selected));
}

} // namespace texelforge
