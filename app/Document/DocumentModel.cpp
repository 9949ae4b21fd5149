#include "Document/DocumentModel.h"

#include "App/AppSettings.h"
#include "App/WorkQueues.h"

#include "TexelforgeKit/Ordering/AnimationOrder.h"
#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Validation/TextureStatistics.h"

#include <QChar>
#include <QCoreApplication>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

constexpr std::int64_t unranked = std::numeric_limits<std::int64_t>::max();

DocumentModel::ProfilePointer resolveProfile(const WADDocument& document,
                                             const radidu::TextureContainer& container) {
    const auto chosen = document.chosenGame();
    return radidu::GameProfileRegistry::standard().resolve(chosen ? *chosen : container.gameProfileID);
}

DocumentModel::FormatPointer resolveFormat(const radidu::TextureContainer& container) {
    const auto& registry = radidu::FormatRegistry::standard();
    if (auto format = registry.format(container.formatID)) return format;
    return registry.format("wad2");
}

bool sameRendering(const texelforgekit::TextureRendering& a, const texelforgekit::TextureRendering& b) {
    return a.profile().id() == b.profile().id() && a.gamma() == b.gamma() && a.lighting() == b.lighting() &&
           a.isDecalWAD() == b.isDecalWAD();
}

// White space as the search field trims it: spaces (any space separator) and tabs, not line breaks.
bool isTrimmedSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

std::string preparedQuery(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(text[end - 1]))
        --end;
    return radidu::UnicodeText::lowercased(Text::toUTF8(text.mid(begin, end - begin)));
}

bool needsAttention(const std::vector<Issue>& issues) {
    return std::any_of(issues.begin(), issues.end(),
                       [](const Issue& issue) { return issue.needsAttention(); });
}

// By id; when ids repeat, the later lump wins.
std::unordered_map<UUID, const Lump*> lumpsByID(const std::vector<Lump>& lumps) {
    std::unordered_map<UUID, const Lump*> result;
    result.reserve(lumps.size());
    for (const auto& lump : lumps)
        result.insert_or_assign(lump.id(), &lump);
    return result;
}

} // namespace

DocumentModel::DocumentModel(std::shared_ptr<WADDocument> document, QObject* parent)
    : QObject(parent), document_(std::move(document)), container_(document_->snapshot()),
      profile_(resolveProfile(*document_, container_)), format_(resolveFormat(container_)),
      rendering_(profile_), thumbnails_(std::make_unique<ThumbnailCache>(thumbnailByteLimit)),
      groupsAnimations_(AppSettings::groupAnimations()),
      gridCommands_(std::make_unique<CommandChannel<GridCommand>>()),
      inspectorCommands_(std::make_unique<CommandChannel<InspectorCommand>>()),
      windowCommands_(std::make_unique<CommandChannel<WindowCommand>>()),
      gameMemory_(QStringLiteral("gameByFile"), memoryLimit, AppSettings::store()) {
    // A gamma carried over from the save that wrote these bytes comes back with them.
    if (const auto carried = document_->carriedGamma()) {
        setViewGamma(*carried);
        document_->setWindowGamma(*carried);
    }
    // Nothing is validated before the window asks for it.
    refreshDerived(false);
}

DocumentModel::~DocumentModel() = default;

PerWADMemory<double>& DocumentModel::viewGammaMemory() {
    static PerWADMemory<double> memory(QStringLiteral("viewGammaByFile"), memoryLimit, AppSettings::store());
    return memory;
}

PerWADMemory<QStringList>& DocumentModel::mapsMemory() {
    static PerWADMemory<QStringList> memory(QStringLiteral("mapsByFile"), memoryLimit, AppSettings::store());
    return memory;
}

// Setters

void DocumentModel::setRendering(texelforgekit::TextureRendering rendering) {
    if (sameRendering(rendering_, rendering)) return;
    rendering_ = std::move(rendering);
    emit renderingChanged();
}

void DocumentModel::setContainer(radidu::TextureContainer container) {
    assign(container_, std::move(container), &DocumentModel::containerChanged);
}

void DocumentModel::setSelection(Selection selection) {
    if (assign(selection_, std::move(selection), &DocumentModel::selectionChanged)) countFullbrights();
}

void DocumentModel::setCategory(SidebarCategory category) {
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

void DocumentModel::setPendingInsertion(std::optional<PendingInsertion> insertion) {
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
    std::optional<std::filesystem::path> old = fileURL_;
    if (!assign(fileURL_, std::move(url), &DocumentModel::fileURLChanged)) return;
    fileURLDidChange(old);
}

void DocumentModel::setConnectedMaps(std::vector<ConnectedMap> maps) {
    if (!assign(connectedMaps_, std::move(maps), &DocumentModel::connectedMapsChanged)) return;
    refreshMapUsage();
    refreshVisible();
}

void DocumentModel::setViewGamma(double gamma) {
    if (!assign(viewGamma_, gamma, &DocumentModel::viewGammaChanged)) return;
    // The next save records it, so that the saved file opens in this gamma again.
    document_->setWindowGamma(gamma);
    if (fileURL_) viewGammaMemory().set(gamma == 1.0 ? std::nullopt : std::optional(gamma), fileURL_);
}

void DocumentModel::setConversionNote(std::optional<QString> note) {
    assign(conversionNote_, std::move(note), &DocumentModel::conversionNoteChanged);
}

void DocumentModel::assignVisibleLumps(std::vector<Lump> lumps) {
    assign(visibleLumps_, std::move(lumps), &DocumentModel::visibleLumpsChanged);
    ++visibleLumpsVersion_;
}

void DocumentModel::assignIssues(IssueMap issues) {
    assign(issues_, std::move(issues), &DocumentModel::issuesChanged);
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
    return {profile_->id(), viewGamma_, rendering_.isDecalWAD()};
}

texelforgekit::TextureRendering DocumentModel::displayRendering() const {
    if (viewGamma_ == 1.0) return rendering_;
    return rendering_.with(viewGamma_, std::nullopt);
}

std::vector<Lump> DocumentModel::selectedLumps() const {
    std::vector<Lump> result;
    if (selection_.empty()) return result;
    for (const auto& lump : visibleLumps_) {
        if (selection_.contains(lump.id())) result.push_back(lump);
    }
    return result;
}

bool DocumentModel::singleSelectedTexture() const {
    if (selection_.size() != 1) return false;
    const Lump* lump = container_.lump(*selection_.begin());
    return lump && lump->payload().isMipTexture();
}

std::int64_t DocumentModel::textureCount() const {
    return std::count_if(container_.lumps.begin(), container_.lumps.end(),
                         [](const Lump& lump) { return lump.payload().isMipTexture(); });
}

std::unordered_set<std::string> DocumentModel::existingNames() const {
    std::unordered_set<std::string> names;
    names.reserve(container_.lumps.size());
    for (const auto& lump : container_.lumps)
        names.insert(radidu::UnicodeText::lowercased(lump.name()));
    return names;
}

// Derived state

void DocumentModel::refreshDerived(bool validate) {
    animations_ = radidu::AnimationIndex(container_.lumps, *profile_);
    emit animationsChanged();

    if (validate || isValidated_) refreshIssues();

    Counts counts;
    counts[SidebarCategory::all] = static_cast<std::int64_t>(container_.lumps.size());
    for (const auto& [category, count] : TextureCategory::counts(container_.lumps, *profile_)) {
        if (auto sidebar = SidebarCategory::fromRawValue(category.rawValue())) counts[*sidebar] = count;
    }
    counts[SidebarCategory::needsAttention] = std::count_if(
        issues_.begin(), issues_.end(), [](const auto& entry) { return needsAttention(entry.second); });
    assignCounts(std::move(counts));

    refreshMapUsage();
    refreshVisible();
    countFullbrights();
}

void DocumentModel::refreshIssues() {
    // Validation fills the findings in; until it runs there are none.
}

void DocumentModel::refreshMapUsage() {
    // Comparing with maps fills in their usage; without maps there is none, and no map counts.
    if (!connectedMaps_.empty()) return;
    assign(mapUsage_, std::optional<radidu::MapUsage>(), &DocumentModel::mapUsageChanged);
    Counts counts = counts_;
    for (const SidebarCategory category :
         {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps, SidebarCategory::missingFromWAD})
        counts.erase(category);
    assignCounts(std::move(counts));
    if (category_ == SidebarCategory::usedByMaps || category_ == SidebarCategory::unusedByMaps ||
        category_ == SidebarCategory::missingFromWAD)
        setCategory(SidebarCategory::all);
}

bool DocumentModel::isVisible(const Lump& lump, const std::string& query) const {
    switch (category_.value()) {
    case SidebarCategory::usedByMaps:
    case SidebarCategory::unusedByMaps:
        if (!lump.payload().isMipTexture() || !mapUsage_) return false;
        if (mapUsage_->isUsed(lump.name()) != (category_ == SidebarCategory::usedByMaps)) return false;
        break;
    case SidebarCategory::needsAttention: {
        const auto found = issues_.find(lump.id());
        if (found == issues_.end() || !needsAttention(found->second)) return false;
        break;
    }
    case SidebarCategory::all:
        break;
    default:
        if (!category_.contains(TextureCategory::kind(lump, *profile_))) return false;
    }
    return query.empty() || radidu::UnicodeText::lowercased(lump.name()).find(query) != std::string::npos;
}

void DocumentModel::refreshVisible() {
    const std::string query = preparedQuery(searchText_);
    const auto& lumps = container_.lumps;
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
    const std::vector<std::size_t> shown = order(kept, ranks, positions);

    // An unchanged list is not copied again: it is assigned as equal, which tells nobody.
    const bool unchanged =
        shown.size() == visibleLumps_.size() &&
        std::equal(shown.begin(), shown.end(), visibleLumps_.begin(),
                   [&kept](std::size_t at, const Lump& visible) { return *kept[at] == visible; });
    if (unchanged) {
        ++visibleLumpsVersion_;
    } else {
        std::vector<Lump> visible;
        visible.reserve(shown.size());
        for (const std::size_t at : shown)
            visible.push_back(*kept[at]);
        assignVisibleLumps(std::move(visible));
    }

    if (selection_.empty()) return;
    Selection narrowed;
    for (const auto& lump : visibleLumps_) {
        if (selection_.contains(lump.id())) narrowed.insert(lump.id());
    }
    if (narrowed.size() != selection_.size()) setSelection(std::move(narrowed));
}

const DocumentModel::NameOrder& DocumentModel::nameOrder() {
    const auto& lumps = container_.lumps;
    const std::string profileID = profile_->id();
    const auto& source = nameOrder_.source;
    const bool current =
        nameOrder_.ranks && nameOrder_.profileID == profileID && source.size() == lumps.size() &&
        std::equal(source.begin(), source.end(), lumps.begin(), [](const auto& entry, const Lump& lump) {
            return entry.first == lump.id() && entry.second == lump.name();
        });
    if (current) return nameOrder_;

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
        made.lumpRanks.push_back(ranks.rank(lumps[i].name()).value_or(unranked));
        // A repeated id keeps the position of its first lump.
        made.positions.push_back(
            firstPositions.try_emplace(lumps[i].id(), static_cast<std::int64_t>(i)).first->second);
    }
    nameOrder_ = std::move(made);
    return nameOrder_;
}

const texelforgekit::NameRanks& DocumentModel::nameRanks() {
    return *nameOrder().ranks;
}

std::vector<Lump> DocumentModel::sorted(std::vector<Lump> lumps) {
    const NameOrder& names = nameOrder();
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
        lumpPositions.push_back(position == positions.end() ? unranked : position->second);
    }
    std::vector<Lump> result;
    result.reserve(lumps.size());
    for (const std::size_t at : order(pointers, ranks, lumpPositions))
        result.push_back(std::move(lumps[at]));
    return result;
}

std::vector<std::size_t> DocumentModel::order(const std::vector<const Lump*>& lumps,
                                              const std::vector<std::int64_t>& ranks,
                                              const std::vector<std::int64_t>& positions) {
    std::vector<std::size_t> result(lumps.size());
    std::iota(result.begin(), result.end(), std::size_t{0});

    // Every order but the grouped name order sorts by (key, name rank, file position): integers only.
    const auto keyed = [&](const auto& key) {
        std::vector<std::int64_t> keys;
        keys.reserve(lumps.size());
        for (const Lump* lump : lumps)
            keys.push_back(key(*lump));
        std::sort(result.begin(), result.end(), [&](std::size_t a, std::size_t b) {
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
            const auto grouped = texelforgekit::AnimationOrder::order(keys, names);
            std::vector<std::size_t> ordered;
            ordered.reserve(grouped.size());
            for (const std::size_t at : grouped) ordered.push_back(result[at]);
            result = std::move(ordered);
        } else {
            keyed([](const Lump&) { return std::int64_t{0}; });
        }
        break;
    case GridSortOrder::dimensions:
        keyed([](const Lump& lump) -> std::int64_t {
            const auto* texture = lump.mipTexture();
            if (!texture) return -1;
            return texture->width() * texture->height() * 10'000 + texture->width();
        });
        break;
    case GridSortOrder::kind:
        keyed([this](const Lump& lump) {
            return static_cast<std::int64_t>(TextureCategory::of(lump, *profile_).value());
        });
        break;
    case GridSortOrder::colors:
        countColors(lumps);
        keyed([this](const Lump& lump) { return colorCount(lump).value_or(-1); });
        break;
    case GridSortOrder::size:
        keyed([this](const Lump& lump) { return format_->encodedSize(lump); });
        break;
    }
    if (!sortAscending_) std::reverse(result.begin(), result.end());
    return result;
}

// Statistics

std::optional<std::int64_t> DocumentModel::colorCount(const Lump& lump) {
    const auto* texture = lump.mipTexture();
    if (!texture) return std::nullopt;
    const radidu::IndexedImage& level0 = texture->mips.front();
    if (auto found = colorCounts_.find(lump.id());
        found != colorCounts_.end() && found->second.mip == level0) {
        // Holding the texture's own storage makes the next comparison free.
        found->second.mip = level0;
        return found->second.count;
    }
    const SurfaceKind kind = profile_->classify(lump.facts());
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
    for (const Lump* lump : lumps) {
        const auto* texture = lump->mipTexture();
        if (!texture) continue;
        const radidu::IndexedImage& level0 = texture->mips.front();
        if (auto found = colorCounts_.find(lump->id());
            found != colorCounts_.end() && found->second.mip == level0) {
            found->second.mip = level0;
            continue;
        }
        uncounted.push_back({lump, profile_->classify(lump->facts())});
    }
    const radidu::GameProfile& profile = *profile_;
    const auto counts = radidu::concurrentMap(uncounted, 9, [&profile](const Uncounted& entry) {
        return radidu::TextureStatistics(*entry.lump->mipTexture(), entry.kind, profile).colorsUsed;
    });
    for (std::size_t i = 0; i < uncounted.size(); ++i) {
        const Lump& lump = *uncounted[i].lump;
        colorCounts_.insert_or_assign(lump.id(), ColorCountEntry{lump.mipTexture()->mips.front(), counts[i]});
    }
}

bool DocumentModel::isDecal(const Lump& lump) {
    if (!rendering_.isDecalWAD()) return false;
    const auto* texture = lump.mipTexture();
    if (!texture) return false;
    if (TextureCategory::kind(lump, *profile_) != SurfaceKind::transparent) return false;
    if (auto found = decalCache_.find(lump.id()); found != decalCache_.end() && found->second.lump == lump)
        return found->second.isDecal;
    const bool answer = rendering_.profile()
                            .decalColor(*texture, SurfaceKind::transparent, rendering_.isDecalWAD())
                            .has_value();
    decalCache_.insert_or_assign(lump.id(), DecalEntry{lump, answer});
    return answer;
}

void DocumentModel::pruneStatistics() {
    const auto current = lumpsByID(container_.lumps);
    const auto isCurrent = [&current](const UUID& id, const Lump& lump) {
        const auto found = current.find(id);
        return found != current.end() && *found->second == lump;
    };
    std::erase_if(fullbrightCache_,
                  [&](const auto& entry) { return !isCurrent(entry.first, entry.second.lump); });
    std::erase_if(decalCache_, [&](const auto& entry) { return !isCurrent(entry.first, entry.second.lump); });
}

void DocumentModel::countFullbrights() {
    pruneStatistics();
    const radidu::Validator validator(profile_);
    std::vector<Lump> missing;
    for (auto& lump : selectedLumps()) {
        if (!fullbrightCache_.contains(lump.id())) missing.push_back(std::move(lump));
    }
    if (missing.size() > synchronousCountLimit) {
        countFullbrightsInBackground(std::move(missing), validator);
    } else {
        // A running background count goes on: its results still apply to what has not changed since.
        for (auto& lump : missing) {
            auto issue = validator.fullbrightIssue(lump);
            const UUID id = lump.id();
            fullbrightCache_.insert_or_assign(id, FullbrightEntry{std::move(lump), std::move(issue)});
        }
    }
    publishFullbrightIssues();
}

void DocumentModel::countFullbrightsInBackground(std::vector<Lump> lumps,
                                                 const radidu::Validator& validator) {
    const std::uint64_t task = ++fullbrightTasksStarted_;
    fullbrightTask_ = task;
    const std::int64_t generation = profileGeneration_;
    const QPointer<DocumentModel> guard(this);
    (void)QtConcurrent::run(&WorkQueues::userInitiated(),
                            [lumps = std::move(lumps), validator, guard, task, generation]() mutable {
                                FullbrightResult result;
                                result.reserve(lumps.size());
                                for (auto& lump : lumps) {
                                    auto issue = validator.fullbrightIssue(lump);
                                    result.push_back({std::move(lump), std::move(issue)});
                                }
                                auto* application = QCoreApplication::instance();
                                if (!application) return;
                                // The guard is read on the main thread only.
                                QMetaObject::invokeMethod(
                                    application,
                                    [guard, task, generation, result = std::move(result)]() mutable {
                                        if (guard)
                                            guard->applyFullbrightResult(task, generation, std::move(result));
                                    },
                                    Qt::QueuedConnection);
                            });
}

void DocumentModel::applyFullbrightResult(std::uint64_t task, std::int64_t generation,
                                          FullbrightResult result) {
    // A newer count replaced this one, or the game changed since it started.
    if (task != fullbrightTask_ || generation != profileGeneration_) return;
    fullbrightTask_ = 0;
    const auto current = lumpsByID(container_.lumps);
    for (auto& entry : result) {
        const auto found = current.find(entry.lump.id());
        if (found == current.end() || !(*found->second == entry.lump)) continue; // changed meanwhile
        const UUID id = entry.lump.id();
        fullbrightCache_.insert_or_assign(id, std::move(entry));
    }
    publishFullbrightIssues();
}

void DocumentModel::publishFullbrightIssues() {
    FullbrightIssues issues;
    for (const auto& [id, entry] : fullbrightCache_) {
        if (entry.issue) issues.emplace(id, *entry.issue);
    }
    assignFullbrightIssues(std::move(issues));
}

} // namespace texelforge
