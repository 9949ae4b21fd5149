/*
 * Holds one window's view of a WAD document: the shared container snapshot, the game profile and
 * format, the rendering, the selection, the sidebar category, the search and sort settings, and
 * everything derived from them. Setters store a value through assign and emit its change signal,
 * and filter or sort changes then rebuild the visible list through refreshVisible. refreshDerived
 * is the central recompute: animation index, validation issues, category and map counts, visible
 * list and fullbright issues, in that order. Container-wide results are cached against a
 * DerivedFrom of container generation and profile; per-lump caches are keyed by id and checked
 * against the lump's value. Validation batches and large fullbright counts run in the background
 * and are applied on return, or dropped when the game changed or a newer task replaced them.
 */
#include "Document/DocumentModel.h"

#include "Document/BackgroundWork.h"
#include "Document/ContainerReplacement.h"
#include "Platform/Text.h"
#include "Support/AppSettings.h"
#include "Support/PerformanceLog.h"
#include "Support/WorkQueues.h"

#include "TexelforgeKit/Ordering/AnimationOrder.h"
#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Validation/TextureStatistics.h"

#include <QChar>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

namespace texelforge {

using radidu::Issue;
using radidu::Lump;
using radidu::SurfaceKind;
using radidu::UUID;
using texelforgekit::TextureCategory;

namespace {

// The largest rank, so a lump with no name rank or no known file position sorts after every ranked
// one in ascending order.
constexpr std::int64_t unranked = std::numeric_limits<std::int64_t>::max();
// From this many lumps the name ranks are made beside the animation index and the category counts.
constexpr std::size_t parallelDerivedCount = 512;

// A game chosen for the document overrides the game profile id recorded in the container.
DocumentModel::ProfilePointer resolveProfile(const WADDocument& document,
                                             const radidu::TextureContainer& container) {
    const auto chosen = document.chosenGame();
    return radidu::GameProfileRegistry::standard().resolve(chosen ? *chosen : container.gameProfileID);
}

// A container whose format id is not registered is treated as the "wad2" format.
DocumentModel::FormatPointer resolveFormat(const radidu::TextureContainer& container) {
    const auto& registry = radidu::FormatRegistry::standard();
    if (auto format = registry.format(container.formatID)) return format;
    return registry.format("wad2");
}

// Only profile id, gamma, lighting and decal flag are compared, so setRendering emits nothing for
// a rendering that differs in nothing else shown here.
bool sameRendering(const texelforgekit::TextureRendering& a, const texelforgekit::TextureRendering& b) {
    return a.profile().id() == b.profile().id() && a.gamma() == b.gamma() && a.lighting() == b.lighting() &&
           a.isDecalWAD() == b.isDecalWAD();
}

// White space as the search field trims it: spaces (any space separator) and tabs, not line breaks.
bool isTrimmedSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trims from both ends, then lowercases the UTF-8 text, so isVisible can match it as a substring
// of lowercased names; e.g. " Sky\t" becomes "sky". Text made only of trimmed spaces becomes
// empty, which filters nothing.
std::string preparedQuery(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(text[end - 1]))
        --end;
    return radidu::UnicodeText::lowercased(Text::toUTF8(text.mid(begin, end - begin)));
}

// False for an empty list.
bool needsAttention(const std::vector<Issue>& issues) {
    return std::any_of(issues.begin(), issues.end(),
                       [](const Issue& issue) { return issue.needsAttention(); });
}

// What validation reads of a lump; its kept directory entry and metadata do not count, so a lump moved onto
// a freshly saved file is still the lump that was validated.
bool unchangedForValidation(const Lump& a, const Lump& b) {
    return a.name() == b.name() && a.storedTextureType() == b.storedTextureType() &&
           a.payload() == b.payload();
}

// Highest severity first; the stable sort keeps the given order among issues of equal severity, so
// own findings stay ahead of the duplicate and animation findings appended after them.
void sortBySeverity(std::vector<Issue>& issues) {
    std::stable_sort(issues.begin(), issues.end(),
                     [](const Issue& a, const Issue& b) { return a.severity() > b.severity(); });
}

// The categories that exist only while maps are connected; refreshMapUsage removes their counts
// and leaves them when the last map goes.
bool isMapCategory(SidebarCategory category) {
    return category == SidebarCategory::usedByMaps || category == SidebarCategory::unusedByMaps ||
           category == SidebarCategory::missingFromWAD;
}

// By id; when ids repeat, the later lump wins.
std::unordered_map<UUID, const Lump*> lumpsByID(const std::vector<Lump>& lumps) {
    // The pointers point into the given vector, so the map is usable only while that vector is
    // neither changed nor destroyed.
    std::unordered_map<UUID, const Lump*> result;
    result.reserve(lumps.size());
    for (const auto& lump : lumps)
        result.insert_or_assign(lump.id(), &lump);
    return result;
}

} // namespace

// Builds the model from the document's current snapshot; rendering_ starts from the resolved
// profile, and the thumbnail cache is shared through a shared_ptr.
DocumentModel::DocumentModel(std::shared_ptr<WADDocument> document, QObject* parent)
    : QObject(parent), document_(std::move(document)), container_(document_->sharedSnapshot()),
      profile_(resolveProfile(*document_, *container_)), format_(resolveFormat(*container_)),
      rendering_(profile_), thumbnails_(std::make_shared<ThumbnailCache>(thumbnailByteLimit)),
      groupsAnimations_(AppSettings::groupAnimations()),
      gridCommands_(std::make_unique<CommandChannel<GridCommand>>()),
      inspectorCommands_(std::make_unique<CommandChannel<InspectorCommand>>()),
      windowCommands_(std::make_unique<CommandChannel<WindowCommand>>()),
      gameMemory_(QStringLiteral("gameByFile"), memoryLimit, AppSettings::store()) {
    // A gamma carried over from the save that wrote these bytes comes back with them.
    if (const auto carried = document_->carriedGamma()) {
        // setViewGamma clamps the carried value and only reports a change when it differs from the
        // current gamma.
        setViewGamma(*carried);
        // Written here unconditionally because setViewGamma skips the document when the clamped
        // gamma equals the gamma it already had.
        document_->setWindowGamma(viewGamma_);
    }
    // Nothing is validated before the window asks for it.
    refreshDerived(false);
}

DocumentModel::~DocumentModel() = default;

// One store shared by every window, made on first use; entries are kept per file path, as
// setViewGamma's use with fileURL_ shows.
PerWADMemory<double>& DocumentModel::viewGammaMemory() {
    static PerWADMemory<double> memory(QStringLiteral("viewGammaByFile"), memoryLimit, AppSettings::store());
    return memory;
}

// Holds the paths of the connected maps per file; setConnectedMaps writes it whenever the set of
// map files changes.
PerWADMemory<QStringList>& DocumentModel::mapsMemory() {
    static PerWADMemory<QStringList> memory(QStringLiteral("mapsByFile"), memoryLimit, AppSettings::store());
    return memory;
}

// A separate store under its own key, made the same way as the others.
PerWADMemory<double>& DocumentModel::contactSheetGammaMemory() {
    static PerWADMemory<double> memory(QStringLiteral("contactSheetGammaByFile"), memoryLimit,
                                       AppSettings::store());
    return memory;
}

PerWADMemory<double>& DocumentModel::contactSheetScreenGammaMemory() {
    static PerWADMemory<double> memory(QStringLiteral("contactSheetScreenGammaByFile"), memoryLimit,
                                       AppSettings::store());
    return memory;
}

// Setters

void DocumentModel::setRendering(texelforgekit::TextureRendering rendering) {
    // An equal rendering neither replaces the stored one nor emits renderingChanged.
    if (sameRendering(rendering_, rendering)) return;
    rendering_ = std::move(rendering);
    emit renderingChanged();
}

// Compared before allocating, so an equal container makes no new snapshot and bumps no generation.
void DocumentModel::setContainer(radidu::TextureContainer container) {
    if (*container_ == container) return;
    setContainer(std::make_shared<const radidu::TextureContainer>(std::move(container)));
}

void DocumentModel::setContainer(WADDocument::ContainerPointer container) {
    // Pointer identity is the cheap check; otherwise the two containers are compared by value.
    if (container == container_ || *container_ == *container) return;
    container_ = std::move(container);
    // Bumping the generation makes every DerivedFrom cache stale; nothing is recomputed here, so
    // callers follow with refreshDerived or refreshVisible.
    ++containerGeneration_;
    emit containerChanged();
}

void DocumentModel::setSelection(Selection selection) {
    // assign reports whether the value changed; fullbrights are counted only for a selection that
    // actually changed.
    if (assign(selection_, std::move(selection), &DocumentModel::selectionChanged)) countFullbrights();
}

void DocumentModel::setCategory(SidebarCategory category) {
    // The visible list is rebuilt even when the category is unchanged, unlike setSortAscending and
    // setGroupsAnimations, which rebuild only on a change.
    assign(category_, category, &DocumentModel::categoryChanged);
    refreshVisible();
}

void DocumentModel::setSearchText(QString text) {
    assign(searchText_, std::move(text), &DocumentModel::searchTextChanged);
    refreshVisible();
}

void DocumentModel::setSortOrder(GridSortOrder order) {
    assign(sortOrder_, order, &DocumentModel::sortOrderChanged);
    refreshVisible();
}

void DocumentModel::setSortAscending(bool ascending) {
    if (assign(sortAscending_, ascending, &DocumentModel::sortAscendingChanged)) refreshVisible();
}

void DocumentModel::setGroupsAnimations(bool groups) {
    if (assign(groupsAnimations_, groups, &DocumentModel::groupsAnimationsChanged)) refreshVisible();
}

void DocumentModel::setInspectorPresented(bool presented) {
    assign(isInspectorPresented_, presented, &DocumentModel::inspectorPresentedChanged);
}

void DocumentModel::setSidebarPresented(bool presented) {
    assign(isSidebarPresented_, presented, &DocumentModel::sidebarPresentedChanged);
}

void DocumentModel::setPendingInsertion(std::optional<PendingInsertion> insertion) {
    // Emits on every call, with no comparison against the previous insertion.
    pendingInsertion_ = std::move(insertion);
    emit pendingInsertionChanged();
}

void DocumentModel::setImportSession(std::shared_ptr<ImportSession> session) {
    assign(importSession_, std::move(session), &DocumentModel::importSessionChanged);
}

void DocumentModel::setImportAlert(std::optional<QString> alert) {
    assign(importAlert_, std::move(alert), &DocumentModel::importAlertChanged);
}

void DocumentModel::setMapNote(std::optional<MapNote> note) {
    // Emits on every call, equal notes included.
    mapNote_ = std::move(note);
    emit mapNoteChanged();
}

void DocumentModel::setImportPanelPresented(bool presented) {
    assign(isImportPanelPresented_, presented, &DocumentModel::importPanelPresentedChanged);
}

void DocumentModel::setReplaceImageRequest(std::optional<UUID> id) {
    assign(replaceImageRequest_, id, &DocumentModel::replaceImageRequestChanged);
}

void DocumentModel::setContactSheetRequest(std::optional<ContactSheetRequest> request) {
    assign(contactSheetRequest_, std::move(request), &DocumentModel::contactSheetRequestChanged);
}

void DocumentModel::setExportProgress(std::shared_ptr<ExportProgress> progress) {
    assign(exportProgress_, std::move(progress), &DocumentModel::exportProgressChanged);
}

void DocumentModel::setFileURL(std::optional<std::filesystem::path> url) {
    // The previous path is copied before assign moves the new one in, so fileURLDidChange receives
    // what was there before.
    std::optional<std::filesystem::path> old = fileURL_;
    if (!assign(fileURL_, std::move(url), &DocumentModel::fileURLChanged)) return;
    fileURLDidChange(old);
}

const std::vector<ListedWADs::Listed>& DocumentModel::listedWADs() const {
    // Made on first ask and kept until setConnectedMaps drops it; the const method fills the cache
    // in place.
    if (!listedWADs_) listedWADs_ = ListedWADs::listed(connectedMaps_);
    return *listedWADs_;
}

void DocumentModel::setConnectedMaps(std::vector<ConnectedMap> maps) {
    // An equal list of maps, files and contents alike, changes nothing and emits nothing.
    if (*connectedMaps_ == maps) return;
    // A map re-read in place changes neither what is remembered for the file nor what is watched.
    const bool sameFiles =
        std::ranges::equal(*connectedMaps_, maps, {}, &ConnectedMap::url, &ConnectedMap::url);
    // A new shared vector, so whoever holds the previous pointer keeps the previous list
    // unchanged.
    connectedMaps_ = std::make_shared<const std::vector<ConnectedMap>>(std::move(maps));
    // The listing is derived from the maps, so it is dropped and rebuilt on the next ask.
    listedWADs_.reset();
    emit connectedMapsChanged();
    if (!sameFiles) {
        QStringList paths;
        for (const auto& map : *connectedMaps_)
            paths.push_back(Text::fromPath(map.url));
        // An empty list removes the file's entry instead of storing an empty one.
        mapsMemory().set(paths.isEmpty() ? std::nullopt : std::optional(paths), fileURL_);
        watchMaps();
    }
    // Map usage comes first because the map categories of refreshVisible filter through mapUsage_.
    refreshMapUsage();
    refreshVisible();
}

double DocumentModel::heldViewGamma(double gamma) {
    // NaN passes unchanged through std::clamp, because neither of its comparisons holds, so it is
    // mapped to the highest gamma explicitly.
    if (std::isnan(gamma)) return highestViewGamma;
    // Any other value is held within the allowed range; e.g. a gamma above highestViewGamma
    // becomes highestViewGamma.
    return std::clamp(gamma, lowestViewGamma, highestViewGamma);
}

void DocumentModel::setViewGamma(double given) {
    const double gamma = heldViewGamma(given);
    if (!assign(viewGamma_, gamma, &DocumentModel::viewGammaChanged)) return;
    // The next save records it, so that the saved file opens in this gamma again.
    document_->setWindowGamma(gamma);
    // Remembered only for a file on disk; a gamma of 1.0 removes the entry rather than storing it.
    if (fileURL_) viewGammaMemory().set(gamma == 1.0 ? std::nullopt : std::optional(gamma), fileURL_);
}

void DocumentModel::setConversionNote(std::optional<QString> note) {
    assign(conversionNote_, std::move(note), &DocumentModel::conversionNoteChanged);
}

void DocumentModel::assignVisibleLumps(std::vector<Lump> lumps) {
    assign(visibleLumps_, std::move(lumps), &DocumentModel::visibleLumpsChanged);
    // The version is bumped even when assign finds the list equal, so readers keyed on it see
    // every rebuild.
    ++visibleLumpsVersion_;
}

void DocumentModel::assignIssues(IssueMap issues) {
    assign(issues_, std::move(issues), &DocumentModel::issuesChanged);
    // Unlike the issues themselves, the version changes on every call, so issuesVersionChanged
    // fires even when the findings are equal.
    assign(issuesVersion_, issuesVersion_ + 1, &DocumentModel::issuesVersionChanged);
}

void DocumentModel::assignCounts(Counts counts) {
    assign(counts_, std::move(counts), &DocumentModel::countsChanged);
}

void DocumentModel::assignFullbrightIssues(FullbrightIssues issues) {
    assign(fullbrightIssues_, std::move(issues), &DocumentModel::fullbrightIssuesChanged);
}

// Computed state

DocumentModel::DisplayKey DocumentModel::displayKey() const {
    // Profile id, view gamma and decal flag: the values taken from the model that displayRendering
    // and isDecal read.
    return {profile_->id(), viewGamma_, rendering_.isDecalWAD()};
}

texelforgekit::TextureRendering DocumentModel::displayRendering() const {
    // At gamma 1.0 the stored rendering is returned as is; otherwise a copy carries the view
    // gamma.
    if (viewGamma_ == 1.0) return rendering_;
    return rendering_.with(viewGamma_, std::nullopt);
}

std::vector<Lump> DocumentModel::selectedLumps() const {
    std::vector<Lump> result;
    // Lumps come from the visible list in its order; a selected id that is not visible is left
    // out.
    if (selection_.empty()) return result;
    for (const auto& lump : visibleLumps_) {
        if (selection_.contains(lump.id())) result.push_back(lump);
    }
    return result;
}

bool DocumentModel::singleSelectedTexture() const {
    // Exactly one id must be selected; it is looked up in the container, not in the visible list,
    // and an id not found there gives false.
    if (selection_.size() != 1) return false;
    const Lump* lump = container_->lump(*selection_.begin());
    return lump && lump->payload().isMipTexture();
}

std::int64_t DocumentModel::textureCount() const {
    // Only mip textures count; other lumps in the container are skipped.
    return std::count_if(container_->lumps.begin(), container_->lumps.end(),
                         [](const Lump& lump) { return lump.payload().isMipTexture(); });
}

std::unordered_set<std::string> DocumentModel::existingNames() const {
    // Lowercased, so names differing only in case count as one; repeated names collapse into a
    // single entry.
    std::unordered_set<std::string> names;
    names.reserve(container_->lumps.size());
    for (const auto& lump : container_->lumps)
        names.insert(radidu::UnicodeText::lowercased(lump.name()));
    return names;
}

// Derived state

void DocumentModel::refreshDerived(bool validate) {
    // The index and the category counts follow from the container and the game alone.
    const DerivedFrom from{containerGeneration_, profile_};
    // Each maker does nothing when its cache was already made for this generation and profile.
    const auto makeAnimations = [&] {
        if (animationsFrom_ == from) return;
        animations_ = radidu::AnimationIndex(container_->lumps, *profile_);
        animationsFrom_ = from;
    };
    const auto makeCategoryCounts = [&] {
        if (categoryCountsFrom_ == from) return;
        categoryCounts_ = TextureCategory::counts(container_->lumps, *profile_);
        categoryCountsFrom_ = from;
    };
    // On a large container they are made beside the name ranks that the visible list needs further on, and
    // so are the findings of the names and animations, which the window asks for next: all only read the
    // container and the game.
    if ((animationsFrom_ != from || categoryCountsFrom_ != from) &&
        container_->lumps.size() >= parallelDerivedCount) {
        // The visible list of a new container copies its lumps: that too is done here, in container order,
        // for the list to take in its own order.
        const bool copiesLumps = visibleGeneration_ != containerGeneration_;
        // Each task writes its own members (name order; animations and their findings; category
        // counts and duplicates; lump copies), so the tasks need no locking among themselves.
        radidu::parallelFor(copiesLumps ? 4 : 3, [&](std::size_t task) {
            if (task == 0) {
                nameOrder();
            } else if (task == 1) {
                makeAnimations();
                // animationFindings asserts that the index is current, so it must follow
                // makeAnimations in this same task.
                animationFindings();
            } else if (task == 2) {
                makeCategoryCounts();
                duplicateNames();
            } else {
                // refreshVisible moves lumps out of these copies by container index, so they are
                // kept in container order.
                lumpCopies_ = container_->lumps;
                lumpCopiesGeneration_ = containerGeneration_;
            }
        });
    }
    // A no-op when the parallel step already made it; a small container gets it made here.
    makeAnimations();
    // Emitted on every refresh, even when the index was reused.
    emit animationsChanged();

    // The constructor passes false, so nothing is validated until a caller asks; once validated,
    // every later refresh validates again.
    if (validate || isValidated_) refreshIssues();

    makeCategoryCounts();
    Counts counts;
    // The all category counts every lump, textures or not.
    counts[SidebarCategory::all] = static_cast<std::int64_t>(container_->lumps.size());
    for (const auto& [category, count] : categoryCounts_) {
        // A texture category is counted only when a sidebar category has the same raw value.
        if (auto sidebar = SidebarCategory::fromRawValue(category.rawValue())) counts[*sidebar] = count;
    }
    // Counted from issues_ as just refreshed; fullbright issues, kept apart, are not included.
    counts[SidebarCategory::needsAttention] = std::count_if(
        issues_.begin(), issues_.end(), [](const auto& entry) { return needsAttention(entry.second); });
    // The map counts stay until the map usage is recomputed just below, so that unchanged counts tell
    // nobody.
    for (const SidebarCategory category :
         {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps, SidebarCategory::missingFromWAD}) {
        // Copies the previous map counts over, so assignCounts sees them unchanged until
        // refreshMapUsage replaces them.
        if (const auto found = counts_.find(category); found != counts_.end()) counts.insert(*found);
    }
    assignCounts(std::move(counts));

    // The map counts build on the counts just assigned.
    refreshMapUsage();
    // Filtering reads issues_, mapUsage_ and the category counts made above, so the visible list
    // is rebuilt after them.
    refreshVisible();
    // Last, because selectedLumps reads the visible list just rebuilt.
    countFullbrights();
}

void DocumentModel::refreshMapUsage() {
    // Starts from the current counts so that only the map categories change.
    Counts counts = counts_;
    // No maps: no usage, and no map counts at all.
    if (connectedMaps_->empty()) {
        assign(mapUsage_, std::optional<radidu::MapUsage>(), &DocumentModel::mapUsageChanged);
        for (const SidebarCategory category :
             {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps, SidebarCategory::missingFromWAD})
            counts.erase(category);
        assignCounts(std::move(counts));
        // Without a usage, the used and unused categories would show nothing, so the sidebar
        // returns to all.
        if (isMapCategory(category_)) setCategory(SidebarCategory::all);
        return;
    }

    std::vector<std::string> names;
    for (const auto& lump : container_->lumps) {
        // Only mip textures are checked against the maps; repeated names stay repeated.
        if (lump.payload().isMipTexture()) names.push_back(lump.name());
    }
    // Maps not read yet, or that could not be read, use nothing.
    std::vector<radidu::MapUsage::Map> maps;
    for (const auto& connected : *connectedMaps_) {
        // Only maps that were read are passed on.
        if (connected.map) maps.push_back(*connected.map);
    }
    radidu::MapUsage usage(names, std::move(maps), *profile_);
    // Per lump: two textures of one name count twice.
    const auto used =
        std::ranges::count_if(names, [&usage](const std::string& name) { return usage.isUsed(name); });
    // Counted per texture name in the list; e.g. two lumps named SKY1 used by a map add 2.
    counts[SidebarCategory::usedByMaps] = used;
    // The rest of the textures; e.g. 10 textures of which 7 are used gives 3 unused.
    counts[SidebarCategory::unusedByMaps] = static_cast<std::int64_t>(names.size()) - used;
    // The size of the usage's missing list.
    counts[SidebarCategory::missingFromWAD] = static_cast<std::int64_t>(usage.missing.size());
    // Moved in only after the counts, which read it.
    assign(mapUsage_, std::optional(std::move(usage)), &DocumentModel::mapUsageChanged);
    assignCounts(std::move(counts));
}

// Validation

void DocumentModel::assignValidated(bool validated) {
    assign(isValidated_, validated, &DocumentModel::validatedChanged);
}

const DocumentModel::IssueMap& DocumentModel::animationFindings() {
    // Found from the index of this very container and game.
    const DerivedFrom from{containerGeneration_, profile_};
    // Callers must have made the animation index for this container and game first; refreshDerived
    // and its parallel task do.
    Q_ASSERT(animationsFrom_ == from);
    if (animationFindingsFrom_ != from) {
        // Validates the whole index at once; the findings map lumps by id.
        animationFindings_ = radidu::Validator(profile_).animationIssues(animations_, container_->lumps);
        animationFindingsFrom_ = from;
    }
    return animationFindings_;
}

const std::vector<bool>& DocumentModel::duplicateNames() {
    const DerivedFrom from{containerGeneration_, profile_};
    // Reused unless the container or the game changed.
    if (duplicateNamesFrom_ == from) return duplicateNames_;
    const auto& lumps = container_->lumps;
    std::vector<std::string> lowerNames;
    lowerNames.reserve(lumps.size());
    std::unordered_map<std::string, std::int64_t> nameCounts;
    nameCounts.reserve(lumps.size());
    // First pass counts each lowercased name; the second flags every lump whose name occurs more
    // than once, in container order. E.g. SKY1, sky1, WALL give true, true, false.
    for (const auto& lump : lumps) {
        lowerNames.push_back(radidu::UnicodeText::lowercased(lump.name()));
        ++nameCounts[lowerNames.back()];
    }
    std::vector<bool> duplicate;
    duplicate.reserve(lumps.size());
    for (const auto& name : lowerNames)
        duplicate.push_back(nameCounts[name] > 1);
    duplicateNames_ = std::move(duplicate);
    duplicateNamesFrom_ = from;
    return duplicateNames_;
}

void DocumentModel::refreshIssues() {
    // Validates with the current profile; the validator is also handed to a background batch, if
    // one starts.
    const radidu::Validator validator(profile_);
    const auto& lumps = container_->lumps;
    const IssueMap& animation = animationFindings();
    const std::vector<bool>& duplicate = duplicateNames();
    // Lumps that share an id are one lump to the caches below: each stands for the first of its id.
    const std::vector<std::int64_t>& firstOfID = nameOrder().positions;

    // The cached findings still valid for each lump of the container.
    std::vector<const IssueCacheEntry*> cached(lumps.size(), nullptr);
    // After a game change the cache is empty and the lookups are skipped.
    if (!issueCache_.empty()) {
        for (std::size_t i = 0; i < lumps.size(); ++i) {
            const auto found = issueCache_.find(lumps[i].id());
            // A cached entry counts only while name, stored type and payload are those that were
            // validated.
            if (found != issueCache_.end() && unchangedForValidation(found->second.lump, lumps[i]))
                cached[i] = &found->second;
        }
    }

    // Lumps whose own findings are not known: those already being validated wait for their batch.
    std::vector<char> waiting(lumps.size(), 0);
    std::vector<std::size_t> toValidate;
    // Waiting marks go on the first lump of each id, so every lump sharing that id waits alike.
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        const Lump& lump = lumps[i];
        if (cached[i]) continue;
        const auto running = validating_.find(lump.id());
        // A lump already in a running batch with the same value is not sent again; it waits for
        // that batch.
        if (running != validating_.end() && unchangedForValidation(*running->second, lump))
            waiting[static_cast<std::size_t>(firstOfID[i])] = 1;
        else
            toValidate.push_back(i);
    }
    // Only a number of uncached lumps above the limit goes to the background; at or below it, they
    // are validated inline just below.
    const bool inBackground = toValidate.size() > synchronousCountLimit;
    if (inBackground) {
        // Every lump sent to the background waits, like the ones already running.
        for (const std::size_t i : toValidate)
            waiting[static_cast<std::size_t>(firstOfID[i])] = 1;
    }

    // Rebuilt from scratch, so entries for lumps no longer in the container drop out; waiting
    // lumps get no entry until their batch lands.
    std::unordered_map<UUID, IssueCacheEntry> cache;
    cache.reserve(lumps.size());
    IssueMap issues;
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        const Lump& lump = lumps[i];
        // A waiting lump shows only its duplicate and animation findings meanwhile.
        const bool waits = waiting[static_cast<std::size_t>(firstOfID[i])] != 0;
        std::vector<Issue> own;
        // Cached findings are reused; otherwise the lump is validated now unless it waits.
        if (cached[i])
            own = cached[i]->issues;
        else if (!waits)
            own = validator.validate(lump.facts(), false);
        // A cached entry takes the container's lump value, so it follows lumps moved onto a saved file.
        if (!waits) cache.insert_or_assign(lump.id(), IssueCacheEntry{lump, own});

        std::vector<Issue> list = std::move(own);
        // Duplicate and animation findings depend on other lumps, so they are added on every
        // refresh and never cached.
        if (duplicate[i]) list.emplace_back(Issue::Kind::duplicateName(lump.name()));
        if (const auto found = animation.find(lump.id()); found != animation.end())
            list.insert(list.end(), found->second.begin(), found->second.end());
        sortBySeverity(list);
        // A lump without any findings gets no entry.
        if (!list.empty()) issues.insert_or_assign(lump.id(), std::move(list));
    }
    issueCache_ = std::move(cache);
    assignIssues(std::move(issues));

    if (inBackground) {
        std::vector<std::shared_ptr<const Lump>> batch;
        batch.reserve(toValidate.size());
        // Each pointer shares ownership of the container through the aliasing shared_ptr
        // constructor while pointing at one of its lumps, so the lump stays alive after the
        // container is replaced.
        for (const std::size_t i : toValidate)
            batch.emplace_back(container_, &lumps[i]);
        validateInBackground(std::move(batch), validator);
    }
    // Validated only once nothing is running; the transition is logged once.
    if (validating_.empty() && !isValidated_) {
        assignValidated(true);
        PerformanceLog::event("validate_end");
    }
}

void DocumentModel::validateInBackground(std::vector<std::shared_ptr<const Lump>> lumps,
                                         const radidu::Validator& validator) {
    // The batch, the record of what is being validated and the findings share each lump with its container,
    // which they keep alive: no lump is copied.
    validating_.reserve(validating_.size() + lumps.size());
    // A later batch takes a lump over from an earlier one; the earlier batch's result for it is
    // then skipped on arrival.
    for (const auto& lump : lumps)
        validating_.insert_or_assign(lump->id(), lump);
    // Each batch gets its own token, which validationTasks_ holds until the batch ends either way.
    const std::int64_t token = ++validationTasksStarted_;
    // The profile generation at the start tells stale results apart on return.
    const std::int64_t generation = profileGeneration_;
    validationTasks_.insert(token);
    const QPointer<DocumentModel> guard(this);
    // The whole batch is one task; it is never cancelled, only found stale when it ends.
    runInBackground(
        WorkQueues::userInitiated(), guard,
        [lumps, validator] {
            // Spread over all cores: a large WAD's findings then follow the window's first showing closely.
            std::vector<std::vector<Issue>> found(lumps.size());
            // Each index writes only its own slot of found.
            radidu::parallelFor(lumps.size(),
                                [&](std::size_t i) { found[i] = validator.validate(lumps[i]->facts(), false); });
            ValidationResult result;
            result.reserve(lumps.size());
            // Findings stay paired with the shared lump they were made from, for the checks in
            // applyValidationResult.
            for (std::size_t i = 0; i < lumps.size(); ++i)
                result.push_back({lumps[i], std::move(found[i])});
            return result;
        },
        [guard, token, generation](ValidationResult result) {
            guard->finishValidationBatch(token, generation, std::move(result));
        },
        [guard, token, generation, lumps] { guard->failValidationBatch(token, generation, lumps); });
}

void DocumentModel::finishValidationBatch(std::int64_t token, std::int64_t generation,
                                          ValidationResult result) {
    // Made for another game: the switch validates everything again.
    if (generation == profileGeneration_) applyValidationResult(std::move(result));
    // Runs for stale batches too, so validationFinished waiters are never held back by one.
    endValidationTask(token);
}

void DocumentModel::failValidationBatch(std::int64_t token, std::int64_t generation,
                                        const std::vector<std::shared_ptr<const Lump>>& batch) {
    if (generation == profileGeneration_) {
        // No longer being validated, the lumps stay without findings of their own until a later refresh
        // tries them again; refreshing at once could fail the same way over and over.
        for (const auto& lump : batch) {
            // Removed only when the record is still this batch's own pointer; a lump taken over by
            // a later batch keeps that batch's record.
            if (const auto running = validating_.find(lump->id());
                running != validating_.end() && running->second == lump)
                validating_.erase(running);
        }
        // With nothing left running, validation counts as finished even though the failed lumps
        // have no findings of their own.
        if (validating_.empty() && !isValidated_) assignValidated(true);
    }
    endValidationTask(token);
}

void DocumentModel::endValidationTask(std::int64_t token) {
    validationTasks_.erase(token);
    // Waiters run only when no validation batch is left.
    if (validationTasks_.empty() && !validationWaiters_.empty()) {
        // std::exchange empties the list before any waiter runs, so a waiter that queues another
        // lands in the fresh list.
        for (auto& then : std::exchange(validationWaiters_, {}))
            then();
    }
}

void DocumentModel::applyValidationResult(ValidationResult result) {
    // The current container, to check that each lump is still there with the value that was
    // validated.
    const auto current = lumpsByID(container_->lumps);
    for (auto& entry : result) {
        const UUID id = entry.lump->id();
        // A newer batch took the lump over, or the game changed.
        const auto running = validating_.find(id);
        // The record is gone when a game change cleared validating_ or the batch failed.
        if (running == validating_.end() || !unchangedForValidation(*running->second, *entry.lump)) continue;
        validating_.erase(running);
        // Edited or removed meanwhile: the next refresh validates it again. Only name, pixels and stored
        // type count, so lumps moved onto a freshly saved file (new slices) still take their findings.
        const auto found = current.find(id);
        if (found == current.end() || !unchangedForValidation(*found->second, *entry.lump)) continue;
        // The entry stores the container's lump, not the batch's copy of it.
        issueCache_.insert_or_assign(id, IssueCacheEntry{*found->second, std::move(entry.issues)});
    }
    // Rebuilds the issues with the new cache entries; lumps still running go on waiting.
    refreshDerived(true);
}

void DocumentModel::validationFinished(std::function<void()> then) {
    // Runs at once when no validation batch is running; otherwise waits for endValidationTask to
    // find none left. Background fullbright counts are not tracked here.
    if (validationTasks_.empty())
        then();
    else
        validationWaiters_.push_back(std::move(then));
}

std::vector<Issue> DocumentModel::issuesShown(const UUID& id) const {
    std::vector<Issue> shown;
    // Validation findings first, then the lump's fullbright issue, if it has one, all sorted by
    // severity.
    if (const auto found = issues_.find(id); found != issues_.end()) shown = found->second;
    if (const auto found = fullbrightIssues_.find(id); found != fullbrightIssues_.end())
        shown.push_back(found->second);
    sortBySeverity(shown);
    return shown;
}

// Replacing the container and the game

void DocumentModel::installContainer(WADDocument::ContainerPointer container,
                                     const radidu::TextureContainer& previous) {
    // If the new container equals the current one, setContainer keeps the current pointer, and
    // that is what the document receives.
    setContainer(std::move(container));
    // The next save, maybe already running on another thread, writes this.
    document_->setStorage(container_);
    // Compares the previous container with the one now installed.
    noteConversion(previous, *container_);
    // Validates, since the installed container can hold lumps not validated yet.
    refreshDerived(true);
}

void DocumentModel::replaceContainer(radidu::TextureContainer container, radidu::TextureContainer previous,
                                     const QString& actionName) {
    // When the previous container equals the current one, the current snapshot is reused rather
    // than a second copy made.
    auto before = previous == *container_
                      ? container_
                      : std::make_shared<const radidu::TextureContainer>(std::move(previous));
    replaceContainer(std::move(container), std::move(before), actionName);
}

void DocumentModel::replaceContainer(radidu::TextureContainer container,
                                     WADDocument::ContainerPointer previous, const QString& actionName) {
    // Changes the model and the undo stack, so it must run on the model's thread.
    Q_ASSERT(QThread::currentThread() == thread());
    installContainer(std::make_shared<const radidu::TextureContainer>(std::move(container)), *previous);
    // Only with an undo manager; the command holds both the previous snapshot and the one just
    // installed.
    if (undoManager_)
        undoManager_->push(new ContainerReplacement(this, std::move(previous), container_, actionName));
}

void DocumentModel::replaceContainerOutsideUndo(radidu::TextureContainer container) {
    // A lump that kept its identity and its value keeps what was computed for it; stale entries stay stale.
    const auto old = lumpsByID(container_->lumps);
    std::vector<ThumbnailCache::Move> moves;
    for (const auto& lump : container.lumps) {
        const auto found = old.find(lump.id());
        if (found == old.end()) continue;
        const Lump& before = *found->second;
        if (auto entry = issueCache_.find(lump.id());
            entry != issueCache_.end() && entry->second.lump == before)
            entry->second.lump = lump;
        if (auto entry = fullbrightCache_.find(lump.id());
            entry != fullbrightCache_.end() && entry->second.lump == before)
            entry->second.lump = lump;
        // The running batch's record is replaced with a copy of the new lump, so its result still
        // passes the checks in applyValidationResult.
        if (auto entry = validating_.find(lump.id()); entry != validating_.end() && *entry->second == before)
            entry->second = std::make_shared<const Lump>(lump);
        // A color count follows only when both lumps are textures and the count was made from the
        // old level-0 image.
        if (auto entry = colorCounts_.find(lump.id()); entry != colorCounts_.end() && before.mipTexture() &&
                                                       lump.mipTexture() &&
                                                       entry->second.mip == before.mipTexture()->mips.front())
            entry->second.mip = lump.mipTexture()->mips.front();
        // Every lump whose id existed before is handed to the thumbnails, changed or not.
        moves.push_back({before, lump});
    }
    // The thumbnails follow in the background; the previous hand-over is left to finish.
    thumbnailMove_ = thumbnails_->move(std::move(moves));

    // No undo entry is made, unlike replaceContainer.
    setContainer(std::move(container));
    document_->setStorage(container_);
    refreshDerived(true);
}

void DocumentModel::revealChanges(const radidu::TextureContainer& from, const radidu::TextureContainer& to) {
    // A lump counts as changed when its id is new or its name or payload differs; removed lumps
    // are not considered.
    const auto before = lumpsByID(from.lumps);
    std::unordered_set<UUID> visible;
    visible.reserve(visibleLumps_.size());
    for (const auto& lump : visibleLumps_)
        visible.insert(lump.id());

    std::vector<UUID> shown;
    for (const auto& lump : to.lumps) {
        const auto found = before.find(lump.id());
        const bool changed = found == before.end() || found->second->name() != lump.name() ||
                             !(found->second->payload() == lump.payload());
        // Only lumps now visible are selected and revealed.
        if (changed && visible.contains(lump.id())) shown.push_back(lump.id());
    }
    // Nothing to show: the selection stays as it is.
    if (shown.empty()) return;
    setSelection(Selection(shown.begin(), shown.end()));
    // The grid scrolls to the first changed lump in container order.
    gridCommands_->send(GridCommand::reveal(shown.front()));
}

void DocumentModel::setProfile(ProfilePointer profile) {
    // A null profile or one with the same id is ignored.
    if (!profile || profile->id() == profile_->id()) return;
    profile_ = std::move(profile);
    emit profileChanged();
    const auto fileName = fileURL_ ? std::optional(fileURL_->filename().string()) : std::nullopt;
    // The rendering restarts from the new game at gamma 1.0, named after the file when there is
    // one.
    setRendering(texelforgekit::TextureRendering(profile_, 1.0, std::nullopt, fileName));
    // Running background work compares against this generation and drops its result when it ends.
    ++profileGeneration_;

    // Every per-texture result belongs to the old rules; running work is dropped when it ends.
    issueCache_.clear();
    // Decal and color results also depend on the game.
    fullbrightCache_.clear();
    decalCache_.clear();
    validating_.clear();
    colorCounts_.clear();
    // Published empty at once, so no fullbright issue of the old game stays shown.
    assignFullbrightIssues({});
    assignValidated(false);

    // A content category the new game does not offer would show nothing with no way back in the sidebar;
    // random tiles included.
    const auto offered = SidebarCategory::contents(*profile_);
    // Categories up to other are content categories; one not offered by the new game falls back to
    // all.
    if (category_.value() <= SidebarCategory::other && std::ranges::find(offered, category_) == offered.end())
        setCategory(SidebarCategory::all);
    // With validation marked undone, this validates everything against the new game.
    refreshDerived(true);
}

bool DocumentModel::isVisible(const Lump& lump, const std::string& query) const {
    switch (category_.value()) {
    case SidebarCategory::usedByMaps:
    case SidebarCategory::unusedByMaps:
        // Non-textures and a missing usage are hidden in the used and unused categories.
        if (!lump.payload().isMipTexture() || !mapUsage_) return false;
        // Keeps only lumps whose usage matches the category; e.g. in unused, a lump used by a map
        // is hidden.
        if (mapUsage_->isUsed(lump.name()) != (category_ == SidebarCategory::usedByMaps)) return false;
        break;
    case SidebarCategory::needsAttention: {
        const auto found = issues_.find(lump.id());
        // Only lumps with at least one finding that needs attention.
        if (found == issues_.end() || !needsAttention(found->second)) return false;
        break;
    }
    case SidebarCategory::all:
        break;
    default:
        // Other categories match the lump's texture kind.
        if (!category_.contains(TextureCategory::kind(lump, *profile_))) return false;
    }
    // An empty query matches every lump; otherwise it is a substring match on the lowercased name,
    // so "sky" matches SKY1 and BIGSKY.
    return query.empty() || radidu::UnicodeText::lowercased(lump.name()).find(query) != std::string::npos;
}

void DocumentModel::refreshVisible() {
    // The filter keeps container order; ranks and positions are gathered beside it, aligned with
    // kept.
    const std::string query = preparedQuery(searchText_);
    const auto& lumps = container_->lumps;
    const NameOrder& names = nameOrder();
    std::vector<const Lump*> kept;
    std::vector<std::int64_t> ranks;
    std::vector<std::int64_t> positions;
    kept.reserve(lumps.size());
    ranks.reserve(lumps.size());
    positions.reserve(lumps.size());
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        if (!isVisible(lumps[i], query)) continue;
        kept.push_back(&lumps[i]);
        ranks.push_back(names.lumpRanks[i]);
        positions.push_back(names.positions[i]);
    }
    // shown holds indices into kept, in display order.
    const std::vector<std::size_t> shown = order(kept, ranks, positions);
    std::vector<std::size_t> sources;
    sources.reserve(shown.size());
    // Pointer arithmetic gives each shown lump's index in the container.
    for (const std::size_t at : shown)
        sources.push_back(static_cast<std::size_t>(kept[at] - lumps.data()));

    // An unchanged list is not copied again: it is assigned as equal, which tells nobody. Copied from the
    // same container positions of an unchanged container, it is equal without comparing the lumps.
    const bool unchanged =
        shown.size() == visibleLumps_.size() &&
        ((visibleGeneration_ == containerGeneration_ && sources == visibleSources_) ||
         std::equal(shown.begin(), shown.end(), visibleLumps_.begin(),
                    [&kept](std::size_t at, const Lump& visible) { return *kept[at] == visible; }));
    // An unchanged list is not reassigned, but the version still moves.
    if (unchanged) {
        ++visibleLumpsVersion_;
    } else {
        // Copies made beforehand of this very container are taken, each once.
        const bool copied =
            lumpCopiesGeneration_ == containerGeneration_ && lumpCopies_.size() == lumps.size();
        std::vector<Lump> visible;
        visible.reserve(shown.size());
        for (std::size_t k = 0; k < shown.size(); ++k) {
            // Each container index appears once in sources, so each copy is moved from only once.
            if (copied)
                visible.push_back(std::move(lumpCopies_[sources[k]]));
            else
                visible.push_back(*kept[shown[k]]);
        }
        assignVisibleLumps(std::move(visible));
    }
    // Copies are dropped after any refresh, used or not.
    lumpCopies_.clear();
    lumpCopiesGeneration_.reset();
    visibleSources_ = std::move(sources);
    // Records which container the visible list was copied from, for the unchanged check next time.
    visibleGeneration_ = containerGeneration_;

    // The selection is narrowed to what is visible; an unchanged selection is not reset.
    if (selection_.empty()) return;
    Selection narrowed;
    for (const auto& lump : visibleLumps_) {
        if (selection_.contains(lump.id())) narrowed.insert(lump.id());
    }
    if (narrowed.size() != selection_.size()) setSelection(std::move(narrowed));
}

const DocumentModel::NameOrder& DocumentModel::nameOrder() {
    // Made or found current for this very container and game: nothing to compare.
    const DerivedFrom from{containerGeneration_, profile_};
    // Fast path: already made for this generation and game.
    if (nameOrder_.ranks && nameOrderFrom_ == from) return nameOrder_;
    const auto& lumps = container_->lumps;
    const std::string profileID = profile_->id();
    const auto& source = nameOrder_.source;
    // A new container with the same ids and names in the same order, e.g. after a pixel edit,
    // keeps its ranks without rebuilding them.
    const bool current =
        nameOrder_.ranks && nameOrder_.profileID == profileID && source.size() == lumps.size() &&
        std::equal(source.begin(), source.end(), lumps.begin(), [](const auto& entry, const Lump& lump) {
            return entry.first == lump.id() && entry.second == lump.name();
        });
    if (current) {
        nameOrderFrom_ = from;
        return nameOrder_;
    }

    // Ranks cover the lumps' names and the animation group names, so groups sort among plain
    // names.
    NameOrder made;
    made.profileID = profileID;
    made.source.reserve(lumps.size());
    std::vector<std::string> names;
    names.reserve(lumps.size() * 2);
    for (const auto& lump : lumps) {
        made.source.emplace_back(lump.id(), lump.name());
        names.push_back(lump.name());
    }
    for (auto& group : texelforgekit::AnimationOrder::groupNames(lumps, *profile_))
        names.push_back(std::move(group));
    const auto& ranks = made.ranks.emplace(names);

    std::unordered_map<UUID, std::int64_t> firstPositions;
    firstPositions.reserve(lumps.size());
    made.lumpRanks.reserve(lumps.size());
    made.positions.reserve(lumps.size());
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        // A name without a rank gets unranked and sorts last.
        made.lumpRanks.push_back(ranks.rank(lumps[i].name()).value_or(unranked));
        // A repeated id keeps the position of its first lump.
        made.positions.push_back(
            firstPositions.try_emplace(lumps[i].id(), static_cast<std::int64_t>(i)).first->second);
    }
    // The order is replaced whole, so the ranks, source and positions always describe one
    // container.
    nameOrder_ = std::move(made);
    nameOrderFrom_ = from;
    return nameOrder_;
}

const texelforgekit::NameRanks& DocumentModel::nameRanks() {
    // Makes or finds the name order first, so ranks is set.
    return *nameOrder().ranks;
}

std::vector<Lump> DocumentModel::sorted(std::vector<Lump> lumps) {
    const NameOrder& names = nameOrder();
    // Positions by id from the current container, for lumps given from elsewhere.
    std::unordered_map<UUID, std::int64_t> positions;
    positions.reserve(names.source.size());
    for (std::size_t i = 0; i < names.source.size(); ++i)
        positions.emplace(names.source[i].first, names.positions[i]);

    std::vector<const Lump*> pointers;
    std::vector<std::int64_t> ranks;
    std::vector<std::int64_t> lumpPositions;
    pointers.reserve(lumps.size());
    ranks.reserve(lumps.size());
    lumpPositions.reserve(lumps.size());
    for (const auto& lump : lumps) {
        pointers.push_back(&lump);
        ranks.push_back(names.ranks->rank(lump.name()).value_or(unranked));
        const auto position = positions.find(lump.id());
        // A lump absent from the container sorts after every present one of equal key and rank.
        lumpPositions.push_back(position == positions.end() ? unranked : position->second);
    }
    std::vector<Lump> result;
    result.reserve(lumps.size());
    // The given lumps are moved into the result in display order.
    for (const std::size_t at : order(pointers, ranks, lumpPositions))
        result.push_back(std::move(lumps[at]));
    return result;
}

std::vector<std::size_t> DocumentModel::order(const std::vector<const Lump*>& lumps,
                                              const std::vector<std::int64_t>& ranks,
                                              const std::vector<std::int64_t>& positions) {
    // Indices into the given lumps; file order leaves them as given.
    std::vector<std::size_t> result(lumps.size());
    std::iota(result.begin(), result.end(), std::size_t{0});

    // Every order but the grouped name order sorts by (key, name rank, file position): integers only.
    const auto keyed = [&](const auto& key) {
        // One key per lump, made once, so the comparison reads only integers.
        std::vector<std::int64_t> keys;
        keys.reserve(lumps.size());
        for (const Lump* lump : lumps)
            keys.push_back(key(*lump));
        std::sort(result.begin(), result.end(), [&](std::size_t a, std::size_t b) {
            // The index breaks the last ties, so the order is total and repeatable.
            return std::tie(keys[a], ranks[a], positions[a], a) <
                   std::tie(keys[b], ranks[b], positions[b], b);
        });
    };

    switch (sortOrder_.value()) {
    case GridSortOrder::fileOrder:
        break;
    case GridSortOrder::name:
        if (groupsAnimations_) {
            // Frames of one animation stay together, in the group's name order.
            const texelforgekit::NameRanks& names = nameRanks();
            std::vector<texelforgekit::AnimationOrder::Key> keys;
            keys.reserve(lumps.size());
            for (const Lump* lump : lumps)
                keys.push_back(texelforgekit::AnimationOrder::key(*lump, *profile_));
            // Orders the lumps by their animation keys against the name ranks.
            const auto grouped = texelforgekit::AnimationOrder::order(keys, names);
            std::vector<std::size_t> ordered;
            ordered.reserve(grouped.size());
            // result is still the identity here, so each grouped index passes through unchanged.
            for (const std::size_t at : grouped) ordered.push_back(result[at]);
            result = std::move(ordered);
        } else {
            // A constant key leaves name rank, then file position.
            keyed([](const Lump&) { return std::int64_t{0}; });
        }
        break;
    case GridSortOrder::dimensions:
        keyed([](const Lump& lump) -> std::int64_t {
            const auto* texture = lump.mipTexture();
            // Non-textures sort before every texture.
            if (!texture) return -1;
            // Area first, then width; e.g. 64x128 gives 81,920,064 and 128x64 gives 81,920,128, so
            // the narrower of equal areas comes first.
            return texture->width() * texture->height() * 10'000 + texture->width();
        });
        break;
    case GridSortOrder::kind:
        keyed([this](const Lump& lump) {
            // By category raw value.
            return static_cast<std::int64_t>(TextureCategory::of(lump, *profile_).value());
        });
        break;
    case GridSortOrder::colors:
        // Fills the cache in parallel first, so the keys below are found in it.
        countColors(lumps);
        // Uncounted or non-texture lumps get -1 and sort first.
        keyed([this](const Lump& lump) { return colorCount(lump).value_or(-1); });
        break;
    case GridSortOrder::size:
        // The size this container's format would encode the lump to.
        keyed([this](const Lump& lump) { return format_->encodedSize(lump); });
        break;
    }
    // Descending reverses the finished order, ties included, so equal lumps also appear in reverse
    // file order.
    if (!sortAscending_) std::reverse(result.begin(), result.end());
    return result;
}

// Statistics

std::optional<std::int64_t> DocumentModel::colorCount(const Lump& lump) {
    const auto* texture = lump.mipTexture();
    // Only textures have a color count.
    if (!texture) return std::nullopt;
    const radidu::IndexedImage& level0 = texture->mips.front();
    // The cache holds while level 0 equals the image the count was made from.
    if (auto found = colorCounts_.find(lump.id());
        found != colorCounts_.end() && found->second.mip == level0) {
        // Holding the texture's own storage makes the next comparison free.
        found->second.mip = level0;
        return found->second.count;
    }
    const SurfaceKind kind = profile_->classify(lump.facts());
    // The count depends on the surface kind the game gives the lump.
    const std::int64_t count = radidu::TextureStatistics(*texture, kind, *profile_).colorsUsed;
    colorCounts_.insert_or_assign(lump.id(), ColorCountEntry{level0, count});
    return count;
}

void DocumentModel::countColors(const std::vector<const Lump*>& lumps) {
    struct Uncounted {
        const Lump* lump;
        SurfaceKind kind;
    };
    std::vector<Uncounted> uncounted;
    // Collects the textures without a current count; hits take the texture's own storage as in
    // colorCount.
    for (const Lump* lump : lumps) {
        const auto* texture = lump->mipTexture();
        if (!texture) continue;
        const radidu::IndexedImage& level0 = texture->mips.front();
        if (auto found = colorCounts_.find(lump->id());
            found != colorCounts_.end() && found->second.mip == level0) {
            found->second.mip = level0;
            continue;
        }
        // Classified here, one lump after another, before the parallel count.
        uncounted.push_back({lump, profile_->classify(lump->facts())});
    }
    const radidu::GameProfile& profile = *profile_;
    // counts is aligned with uncounted.
    const auto counts = radidu::concurrentMap(uncounted, 9, [&profile](const Uncounted& entry) {
        return radidu::TextureStatistics(*entry.lump->mipTexture(), entry.kind, profile).colorsUsed;
    });
    for (std::size_t i = 0; i < uncounted.size(); ++i) {
        const Lump& lump = *uncounted[i].lump;
        // Stores each count with the level-0 image it was made from.
        colorCounts_.insert_or_assign(lump.id(), ColorCountEntry{lump.mipTexture()->mips.front(), counts[i]});
    }
}

bool DocumentModel::isDecal(const Lump& lump) {
    // Only a decal WAD has decals.
    if (!rendering_.isDecalWAD()) return false;
    const auto* texture = lump.mipTexture();
    if (!texture) return false;
    // Only transparent textures are checked.
    if (TextureCategory::kind(lump, *profile_) != SurfaceKind::transparent) return false;
    // A cached answer holds while the whole lump is equal.
    if (auto found = decalCache_.find(lump.id()); found != decalCache_.end() && found->second.lump == lump)
        return found->second.isDecal;
    // A lump is a decal when the rendering's profile finds a decal color for it.
    const bool answer = rendering_.profile()
                            .decalColor(*texture, SurfaceKind::transparent, rendering_.isDecalWAD())
                            .has_value();
    decalCache_.insert_or_assign(lump.id(), DecalEntry{lump, answer});
    return answer;
}

void DocumentModel::pruneStatistics() {
    // Nothing kept, nothing to look up: no index of the whole container for it (an open asks three times).
    const std::size_t kept = fullbrightCache_.size() + decalCache_.size();
    // Empty caches: nothing to prune.
    if (kept == 0) return;
    const auto& lumps = container_->lumps;
    // A few entries (a selection's) are looked for from the end, where the index would find the later of
    // two lumps with one id too.
    constexpr std::size_t fewEntries = 8;
    // Small caches search the container linearly from the end and skip building the index.
    const auto current = kept <= fewEntries ? std::unordered_map<UUID, const Lump*>() : lumpsByID(lumps);
    const auto isCurrent = [&](const UUID& id, const Lump& lump) {
        if (kept <= fewEntries) {
            const auto found = std::find_if(lumps.rbegin(), lumps.rend(),
                                            [&id](const Lump& candidate) { return candidate.id() == id; });
            // Searching from the end finds the later of two lumps sharing an id, as the index
            // does.
            return found != lumps.rend() && *found == lump;
        }
        const auto found = current.find(id);
        return found != current.end() && *found->second == lump;
    };
    // Entries whose lump is no longer the current value for its id are removed.
    std::erase_if(fullbrightCache_,
                  [&](const auto& entry) { return !isCurrent(entry.first, entry.second.lump); });
    std::erase_if(decalCache_, [&](const auto& entry) { return !isCurrent(entry.first, entry.second.lump); });
}

void DocumentModel::countFullbrights() {
    // Pruned first, so a lump changed since it was counted is counted again.
    pruneStatistics();
    const radidu::Validator validator(profile_);
    std::vector<Lump> missing;
    // Only selected lumps without an entry are counted.
    for (auto& lump : selectedLumps()) {
        if (!fullbrightCache_.contains(lump.id())) missing.push_back(std::move(lump));
    }
    // Above the limit the count moves to the background; at or below it, it is done inline.
    if (missing.size() > synchronousCountLimit) {
        countFullbrightsInBackground(std::move(missing), validator);
    } else {
        // A running background count goes on: its results still apply to what has not changed since.
        for (auto& lump : missing) {
            // Every counted lump gets an entry, even one without an issue, so it is not counted
            // again.
            auto issue = validator.fullbrightIssue(lump);
            const UUID id = lump.id();
            fullbrightCache_.insert_or_assign(id, FullbrightEntry{std::move(lump), std::move(issue)});
        }
    }
    publishFullbrightIssues();
}

void DocumentModel::countFullbrightsInBackground(std::vector<Lump> lumps,
                                                 const radidu::Validator& validator) {
    // Records the newest task; an older task's result is then ignored.
    const std::uint64_t task = ++fullbrightTasksStarted_;
    // Held until its result arrives, when applyFullbrightResult resets it to 0.
    fullbrightTask_ = task;
    // A game change in between makes the result stale.
    const std::int64_t generation = profileGeneration_;
    const QPointer<DocumentModel> guard(this);
    runInBackground(
        WorkQueues::userInitiated(), guard,
        [lumps = std::move(lumps), validator]() mutable {
            FullbrightResult result;
            result.reserve(lumps.size());
            for (auto& lump : lumps) {
                auto issue = validator.fullbrightIssue(lump);
                result.push_back({std::move(lump), std::move(issue)});
            }
            return result;
        },
        [guard, task, generation](FullbrightResult result) {
            guard->applyFullbrightResult(task, generation, std::move(result));
        },
        // Nothing counted: the lumps stay uncounted, and the next count tries them again.
        [guard, task, generation] { guard->applyFullbrightResult(task, generation, {}); });
}

void DocumentModel::applyFullbrightResult(std::uint64_t task, std::int64_t generation,
                                          FullbrightResult result) {
    // A newer count replaced this one, or the game changed since it started.
    if (task != fullbrightTask_ || generation != profileGeneration_) return;
    // Marks that no count is pending.
    fullbrightTask_ = 0;
    // Results are kept only for lumps still in the container with the same value.
    const auto current = lumpsByID(container_->lumps);
    for (auto& entry : result) {
        const auto found = current.find(entry.lump.id());
        if (found == current.end() || !(*found->second == entry.lump)) continue; // changed meanwhile
        const UUID id = entry.lump.id();
        fullbrightCache_.insert_or_assign(id, std::move(entry));
    }
    publishFullbrightIssues();
}

// Publishes only entries that have an issue, one per id.
void DocumentModel::publishFullbrightIssues() {
    FullbrightIssues issues;
    for (const auto& [id, entry] : fullbrightCache_) {
        if (entry.issue) issues.emplace(id, *entry.issue);
    }
    assignFullbrightIssues(std::move(issues));
}

} // namespace texelforge
