// The background members of the preview controller: which wall is chosen for the shown WAD's file, how it
// is found again (in the shown WAD, another open one, or a WAD file read in the background), when it is
// drawn, with which settings, and how a decal's wall is repeated around it.

#include "Preview/QuickLookController.h"

#include "Document/BackgroundWork.h"
#include "Document/DocumentModel.h"
#include "Platform/FileBookmark.h"
#include "Platform/Text.h"
#include "Preview/BackgroundFinder.h"
#include "Style/Beep.h"
#include "Support/WorkQueues.h"

#include "TexelforgeKit/Ordering/NameRanks.h"


#include <algorithm>

namespace texelforge {

using radidu::Lump;
using radidu::SurfaceKind;
using texelforgekit::Lighting;

namespace {

// Gives the last path component of the model's file as text. A WAD that was never saved has no
// file and so no name, which possibleBackgrounds shows as "This WAD".
std::optional<QString> fileNameOf(const DocumentModel& model) {
    if (!model.fileURL()) return std::nullopt;
    return Text::fromPath(model.fileURL()->filename());
}

// Finds the named wall among the model's lumps and pairs it with that model's profile and file
// name. The modification time stays empty; only entries in loadedBackgrounds_ are compared with a
// file's time by findBackground.
std::optional<ResolvedBackground> lookUp(const QString& name, const DocumentModel& model) {
    auto lump = BackgroundFinder::texture(name, model.container().lumps);
    if (!lump) return std::nullopt;
    return ResolvedBackground{std::move(*lump), model.profilePointer(), fileNameOf(model), std::nullopt};
}

} // namespace

// Per-file settings keys for the chosen wall and recent list. The second is read by loadBackground
// only when the first gives nothing that decodes.
const QString QuickLookController::backgroundsKey = QStringLiteral("quickLookBackgrounds");
const QString QuickLookController::alphaBackgroundsKey = QStringLiteral("quickLookAlphaBackgrounds");

// Fields

void QuickLookController::setBackgroundValue(std::optional<BackgroundReference> reference) {
    // Equality ignores the bookmark: a renewed one is stored all the same.
    const bool same = background_ == reference;
    background_ = std::move(reference);
    if (same) return;
    emit backgroundChanged();
    emit changed();
}

// The new list is always stored, but the signals are sent only when it differs from the old one.
void QuickLookController::setRecentBackgrounds(std::vector<BackgroundReference> recent) {
    const bool same = recentBackgrounds_ == recent;
    recentBackgrounds_ = std::move(recent);
    if (same) return;
    emit recentBackgroundsChanged();
    emit changed();
}

void QuickLookController::setLoadedBackgrounds(std::unordered_map<BackgroundReference, ResolvedBackground> loaded) {
    // Unlike its neighbours, it signals without comparing. findBackground calls it only after an
    // erase actually removed an entry.
    loadedBackgrounds_ = std::move(loaded);
    emit loadedBackgroundsChanged();
    emit changed();
}

void QuickLookController::setMissingBackgrounds(std::unordered_map<BackgroundReference, MissingBackground> missing) {
    // An equal map is neither stored nor announced. setBackground and finishReading call it on
    // every pass and rely on this to stay quiet.
    if (missing == missingBackgrounds_) return;
    missingBackgrounds_ = std::move(missing);
    emit missingBackgroundsChanged();
    emit changed();
}

void QuickLookController::setOpenDocuments(OpenDocuments* documents) {
    // Drops every earlier connection before switching registries, so an old or null registry sends
    // nothing more. The registry's own connection is pushed first, and watchOpenDocuments keeps
    // the first entry while it rebuilds the rest.
    for (const auto& connection : openDocumentConnections_)
        disconnect(connection);
    openDocumentConnections_.clear();
    openDocuments_ = documents;
    if (!documents) return;
    openDocumentConnections_.push_back(
        connect(documents, &OpenDocuments::entriesChanged, this, &QuickLookController::watchOpenDocuments));
    watchOpenDocuments();
}

// Rebuilt each time the open documents change, with three connections per open model, the shown
// one included. The lambda ignores the shown model's signals. The final changed covers a WAD that
// opened or closed.
void QuickLookController::watchOpenDocuments() {
    // The first connection watches the registry itself; the others its models.
    while (openDocumentConnections_.size() > 1) {
        disconnect(openDocumentConnections_.back());
        openDocumentConnections_.pop_back();
    }
    if (!openDocuments_) return;
    for (DocumentModel* other : openDocuments_->models()) {
        // A wall of another open WAD follows that WAD's edits at once.
        const auto mayShowIt = [this, other] {
            // Only a wall taken from another open WAD counts here. Changes to the shown model
            // reach the controller through followModel's connections.
            if (other != model_ && background_ && openModel(*background_) == other) {
                emit modelContentChanged();
                emit changed();
            }
        };
        openDocumentConnections_.push_back(connect(other, &DocumentModel::containerChanged, this, mayShowIt));
        openDocumentConnections_.push_back(connect(other, &DocumentModel::profileChanged, this, mayShowIt));
        openDocumentConnections_.push_back(connect(other, &DocumentModel::fileURLChanged, this, mayShowIt));
    }
    emit changed();
}

// Which background shows

std::optional<ResolvedBackground> QuickLookController::currentBackground() const {
    // Three sources, in order. A reference without a path is looked up in the shown WAD. One whose
    // file is open in another window is read live from that model. Otherwise the copy in
    // loadedBackgrounds_ is used, which is absent until finishReading stores it.
    if (!background_ || !model_) return std::nullopt;
    if (!background_->path) return lookUp(background_->name, *model_);
    if (const DocumentModel* open = openModel(*background_)) return lookUp(background_->name, *open);
    const auto found = loadedBackgrounds_.find(*background_);
    if (found == loadedBackgrounds_.end()) return std::nullopt;
    return found->second;
}

bool QuickLookController::isBackgroundMissing() const {
    if (!background_) return false;
    // A wall from a WAD that is not open is missing only once a failure is recorded, so one still
    // being read is not reported. In every other case it is missing when currentBackground finds
    // nothing.
    if (background_->path && !openModel(*background_)) return missingBackgrounds_.contains(*background_);
    return !currentBackground();
}

std::optional<MissingBackground> QuickLookController::missingBackgroundReason() const {
    if (!background_) return std::nullopt;
    // A reason exists only when findBackground or finishReading recorded one; a wall missing from
    // the shown WAD has none.
    const auto found = missingBackgrounds_.find(*background_);
    if (found == missingBackgrounds_.end()) return std::nullopt;
    return found->second;
}

DocumentModel* QuickLookController::openModel(const BackgroundReference& reference) const {
    if (!reference.path || !openDocuments_) return nullptr;
    // Paths are compared after lexical normalisation, so "a/./b.wad" matches "a/b.wad", but
    // symbolic links are not followed.
    const auto target = Text::toPath(*reference.path).lexically_normal();
    for (DocumentModel* other : openDocuments_->models()) {
        // The shown model is skipped, so its own file never counts as another open WAD.
        if (other == model_.data()) continue;
        if (other->fileURL() && other->fileURL()->lexically_normal() == target) return other;
    }
    return nullptr;
}

// Choosing, remembering and finding

void QuickLookController::setBackground(std::optional<BackgroundReference> reference) {
    // The value is set first, so the recent list, the saved memory and the search below all see
    // the new choice.
    setBackgroundValue(reference);
    if (reference) {
        // The choice goes to the front, any equal earlier entry is dropped, and the list is cut to
        // recentBackgroundLimit. Choosing B over [A, B, C] gives [B, A, C].
        std::vector<BackgroundReference> recent{*reference};
        for (const auto& earlier : recentBackgrounds_) {
            if (!(earlier == *reference)) recent.push_back(earlier);
        }
        if (recent.size() > recentBackgroundLimit) recent.resize(recentBackgroundLimit);
        setRecentBackgrounds(std::move(recent));
        // A fresh choice forgets an earlier failure for it, so findBackground tries it again
        // instead of showing the old reason.
        auto missing = missingBackgrounds_;
        missing.erase(*reference);
        setMissingBackgrounds(std::move(missing));
    }
    // Runs when the choice is cleared too, so an empty choice is remembered for the file.
    saveBackground();
    findBackground();
}

void QuickLookController::replace(const BackgroundReference& old, const BackgroundReference& with) {
    // Renames only the current choice and the recent list. findBackground moves the loaded copy to
    // its new key before calling this.
    if (background_ == old) setBackgroundValue(with);
    auto recent = recentBackgrounds_;
    for (auto& reference : recent) {
        if (reference == old) reference = with;
    }
    setRecentBackgrounds(std::move(recent));
    saveBackground();
}

void QuickLookController::saveBackground() {
    // The memory is keyed by the file, so an unsaved WAD remembers nothing.
    if (!model_ || !model_->fileURL()) return;
    const BackgroundFinder::Saved saved{background_, recentBackgrounds_};
    backgroundMemory_.set(saved.toJSON(), model_->fileURL());
}

void QuickLookController::loadBackground() {
    std::optional<BackgroundFinder::Saved> saved;
    const auto file = model_ ? model_->fileURL() : std::nullopt;
    // With no model, the memory kept for no file is read. The older alpha memory, a string list,
    // is the fallback when nothing decodes.
    if (const auto data = backgroundMemory_.value(file)) saved = BackgroundFinder::Saved::fromJSON(*data);
    if (!saved) saved = BackgroundFinder::saved(alphaBackgroundMemory_.value(file).value_or(QStringList()));
    // The fields are set without saving, so loading does not rewrite the memory it just read.
    setBackgroundValue(saved->current);
    setRecentBackgrounds(saved->recent);
    findBackground();
}

void QuickLookController::findBackground() {
    // Only a wall with a path needs finding on disk, and only while its WAD is not open, since
    // currentBackground reads open ones live.
    if (!background_ || !background_->path) return;
    if (openModel(*background_)) return;
    const auto located = BackgroundFinder::locate(*background_);
    // A file that cannot be located drops any copy read before and records wadGone.
    if (!located) {
        auto loaded = loadedBackgrounds_;
        if (loaded.erase(*background_) > 0) setLoadedBackgrounds(std::move(loaded));
        auto missing = missingBackgrounds_;
        missing[*background_] = MissingBackground::wadGone;
        setMissingBackgrounds(std::move(missing));
        return;
    }
    BackgroundReference reference = *background_;
    // When locating gives a renewed reference, any loaded copy moves to the new key, and replace
    // updates the choice and the recent list. If the renewed file turns out to be open, nothing is
    // read.
    if (located->refreshed) {
        const BackgroundReference& renewed = *located->refreshed;
        auto loaded = loadedBackgrounds_;
        auto moved = loaded.extract(reference);
        if (!moved.empty()) {
            ResolvedBackground value = std::move(moved.mapped());
            loaded.insert_or_assign(renewed, std::move(value));
            setLoadedBackgrounds(std::move(loaded));
        }
        replace(reference, renewed);
        if (openModel(renewed)) return;
        reference = renewed;
    }
    if (const auto found = loadedBackgrounds_.find(reference); found != loadedBackgrounds_.end()) {
        // A copy is kept only while its recorded modification time equals the file's; any
        // difference, earlier or later, causes a fresh read.
        if (found->second.modified == BackgroundFinder::modificationTime(located->url)) return;
        // No stale wall shows while the file is read again.
        auto loaded = loadedBackgrounds_;
        loaded.erase(reference);
        setLoadedBackgrounds(std::move(loaded));
    }
    // Every render asks while nothing shows: one read of a file at a time is enough.
    if (reading_.contains(reference)) return;
    startReading(reference, located->url);
}

void QuickLookController::startReading(const BackgroundReference& reference, const std::filesystem::path& url) {
    // Marked before queuing, so the reading_ check in findBackground blocks a second read of the
    // same reference.
    reading_.insert(reference);
    // backgroundReader_ can replace the reader; otherwise BackgroundFinder::read runs. Only the
    // name and path go into the work. Both callbacks end in finishReading, the second with no
    // result, so reading_ is cleared on either outcome.
    const BackgroundReader reader = backgroundReader_ ? backgroundReader_ : BackgroundReader(&BackgroundFinder::read);
    const QString name = reference.name;
    runInBackground(
        WorkQueues::userInitiated(), QPointer<QuickLookController>(this),
        [reader, name, url] { return reader(name, url); },
        [this, reference](std::optional<ResolvedBackground> read) { finishReading(reference, std::move(read)); },
        [this, reference] { finishReading(reference, std::nullopt); });
}

void QuickLookController::finishReading(const BackgroundReference& reference, std::optional<ResolvedBackground> read) {
    reading_.erase(reference);
    auto missing = missingBackgrounds_;
    // A file that was found but gave no result is recorded as textureGone.
    if (!read) {
        missing[reference] = MissingBackground::textureGone;
        setMissingBackgrounds(std::move(missing));
        return;
    }
    missing.erase(reference);
    setMissingBackgrounds(std::move(missing));
    auto loaded = loadedBackgrounds_;
    loaded.insert_or_assign(reference, std::move(*read));
    // When the insert pushes the count over loadedBackgroundLimit, one entry goes. Which one
    // follows the unordered map's iteration order, not age, but the chosen wall is never removed.
    if (loaded.size() > loadedBackgroundLimit) {
        // Any but the chosen one may go.
        const auto spare = std::find_if(loaded.begin(), loaded.end(),
                                        [this](const auto& entry) { return !(background_ && entry.first == *background_); });
        if (spare != loaded.end()) loaded.erase(spare);
    }
    setLoadedBackgrounds(std::move(loaded));
}

// Lists the walls a decal can be shown over. First come the shown WAD's walls, with no path. Then
// one group follows per other open, saved WAD, with its path and bookmark so the wall can be found
// again after that WAD closes. Groups without walls are left out.
std::vector<QuickLookController::BackgroundGroup> QuickLookController::possibleBackgrounds() const {
    std::vector<BackgroundGroup> groups;
    if (!model_) return groups;
    const auto walls = [](const DocumentModel& model) {
        std::vector<const Lump*> eligible;
        for (const auto& lump : model.container().lumps) {
            // A lump qualifies when it is a mip texture and its profile's takesDecals accepts its
            // facts.
            if (lump.payload().isMipTexture() && model.profile().takesDecals(lump.facts())) eligible.push_back(&lump);
        }
        // The file manager's order, numbers by their value.
        std::stable_sort(eligible.begin(), eligible.end(), [](const Lump* a, const Lump* b) {
            return texelforgekit::NameRanks::localizedStandardCompare(a->name(), b->name()) < 0;
        });
        return eligible;
    };

    BackgroundGroup own;
    //: Quick Look background list: the shown WAD, not saved yet
    own.title = fileNameOf(*model_).value_or(tr("This WAD"));
    for (const Lump* lump : walls(*model_))
        own.references.push_back({{Text::toQString(lump->name()), std::nullopt, std::nullopt}, *lump, model_});
    if (!own.references.empty()) groups.push_back(std::move(own));

    if (!openDocuments_) return groups;
    for (DocumentModel* other : openDocuments_->others(*model_)) {
        if (!other->fileURL()) continue;
        BackgroundGroup group;
        // fileNameOf has a value here because models without a file were skipped above.
        group.title = *fileNameOf(*other);
        const QString path = Text::fromPath(*other->fileURL());
        const auto bookmark = FileBookmark::make(*other->fileURL());
        for (const Lump* lump : walls(*other))
            group.references.push_back({{Text::toQString(lump->name()), path, bookmark}, *lump, other});
        if (!group.references.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

// When and how it is drawn

bool QuickLookController::canShowSeeThroughBackground() const {
    // Needs a shown texture of the transparent kind and a profile with a transparent index.
    return showsTexture() && model_ && kind() == SurfaceKind::transparent &&
           model_->profile().transparentIndex().has_value();
}

bool QuickLookController::showsBackground() const {
    // For liquids, the same alpha switch that showsAlpha reads also decides the background,
    // whatever canShowSeeThroughBackground says.
    if (showsTexture() && isLiquid() && (isTranslucentLiquid() ? showsTranslucentAlpha_ : showsLiquidAlpha_))
        return true;
    return canShowSeeThroughBackground() && showsSeeThroughBackground_;
}

bool QuickLookController::canTile() const {
    if (!showsTexture()) return false;
    // A decal tiles only over a background, whose repeat decalLayout sizes.
    if (isDecal()) return showsBackground();
    return true;
}

bool QuickLookController::canOffset() const {
    return showsTexture() && !isDecal();
}

void QuickLookController::toggleSeeThroughBackground() {
    // When the background is not allowed, this only beeps and leaves the switch unchanged.
    if (!canShowSeeThroughBackground()) return Beep::sound();
    setShowsSeeThroughBackground(!showsSeeThroughBackground_);
}

texelforgekit::TextureRendering
QuickLookController::backgroundRendering(const DocumentModel& model,
                                         const std::optional<ResolvedBackground>& background) const {
    // The wall is drawn with the profile of its own WAD, or with the shown model's when there is
    // none. The file name comes from the wall's WAD, or else from the shown WAD. A profile without
    // a colormap forces the modern look.
    const auto profile = background ? background->profile : model.profilePointer();
    Lighting light = lighting_;
    if (!profile->colormap()) light.look = Lighting::Look::modern;
    std::optional<std::string> fileName;
    if (background && background->fileName)
        fileName = Text::toUTF8(*background->fileName);
    else if (const auto own = fileNameOf(model))
        fileName = Text::toUTF8(*own);
    // The gamma matches the texture's: the preview gamma with light on, the document's view gamma
    // otherwise.
    const double gamma = showsLight_ ? previewGamma() : model.viewGamma();
    return texelforgekit::TextureRendering(profile, gamma, light, fileName);
}

std::optional<DecalLayout> QuickLookController::decalLayout() const {
    if (!model_ || !lump_ || !isDecal() || !showsBackground()) return std::nullopt;
    const auto* decal = lump_->mipTexture();
    if (!decal) return std::nullopt;
    // While the wall is missing or is no mip texture, the decal's own size stands in for it. A
    // count of 3 is passed when tiled, 1 otherwise.
    const radidu::MipTexture* wall = decal;
    const auto background = currentBackground();
    if (background && background->lump.mipTexture()) wall = background->lump.mipTexture();
    return DecalLayout::over(decal->width(), decal->height(), wall->width(), wall->height(), isTiled_ ? 3 : 1);
}

} // namespace texelforge
