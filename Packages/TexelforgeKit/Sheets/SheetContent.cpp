/*
 * Builds the fixed data behind a texture sheet, together with the texts its headers show.
 * Construction sorts every directory entry into a TextureCategory in parallel and groups entry
 * positions into sections in TextureCategory::allCases order. It also collects the ids the
 * Validator flags into an index sorted by hash, which happens only for whole files, and selects
 * the icon textures. contactSheet first narrows the directory to the requested textures and keeps
 * the full count when some are left out. Copies share the directory, the section positions and the
 * flagged set through shared pointers; the text methods only read fields, and meanLightness
 * decodes lumps.
 */
#include "TexelforgeKit/Sheets/SheetContent.h"

#include "TexelforgeKit/Text/ByteCountText.h"
#include "TexelforgeKit/Thumbnails/ThumbnailSelection.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Model/Precondition.h"
#include "RADIdu/Validation/Validator.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace texelforgekit {

using radidu::TextureDirectory;
using radidu::UUID;

namespace {

// Qt's %n plural form takes an int, so counts are clamped into 0 … INT_MAX instead of wrapping,
// and negative counts read as 0.
int plural(std::int64_t count) {
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

// Space, middle dot, space: the same joiner the translated header strings embed as U+00B7.
QString separator() {
    return QStringLiteral(" \u00B7 ");
}

} // namespace

// A whole file gets issue flagging and no totalTextureCount, since it shows every texture.
SheetContent::SheetContent(TextureDirectory directory, std::string fileName, std::int64_t fileSize,
                           ProfilePointer profile, FormatPointer format)
    : SheetContent(std::move(directory), std::move(fileName), fileSize, std::move(profile), std::move(format),
                   true, std::nullopt) {}

SheetContent SheetContent::contactSheet(const TextureDirectory& of, const std::vector<UUID>& showing,
                                        std::string fileName, std::int64_t fileSize, ProfilePointer profile,
                                        FormatPointer format) {
    // Only texture entries can be shown. try_emplace keeps the first entry when two entries share
    // an id.
    std::unordered_map<UUID, const TextureDirectory::Entry*> textures;
    for (const auto& entry : of.entries)
        if (entry.facts.isTexture()) textures.try_emplace(entry.id(), &entry);

    // Keeps the source's format and game profile ids, but only the chosen entries.
    TextureDirectory shown{{}, of.formatID, of.gameProfileID};
    std::unordered_set<UUID> seen;
    for (const UUID& id : showing) {
        // An id repeated in showing is shown once, at its first position; ids that are not
        // textures of the directory are dropped.
        if (!seen.insert(id).second) continue;
        const auto found = textures.find(id);
        if (found != textures.end()) shown.entries.push_back(*found->second);
    }
    const auto total = static_cast<std::int64_t>(textures.size());
    std::optional<std::int64_t> totalTextureCount;
    // The total is kept only when some textures are left out. E.g. showing 12 of 40 stores 40, so
    // subtitle says "12 of 40 textures", while showing all 40 stores nothing.
    if (static_cast<std::int64_t>(shown.entries.size()) < total) totalTextureCount = total;
    return SheetContent(std::move(shown), std::move(fileName), fileSize, std::move(profile),
                        std::move(format), false, totalTextureCount);
}

SheetContent::SheetContent(TextureDirectory directory, std::string fileName, std::int64_t fileSize,
                           ProfilePointer profile, FormatPointer format, bool flagsIssues,
                           std::optional<std::int64_t> totalTextureCount)
    : fileName_(std::move(fileName)), fileSize_(fileSize),
      directory_(std::make_shared<const TextureDirectory>(std::move(directory))), profile_(std::move(profile)),
      format_(std::move(format)), totalTextureCount_(totalTextureCount) {
    radidu::precondition(profile_ != nullptr, "sheet content needs a game profile");
    radidu::precondition(format_ != nullptr, "sheet content needs a container format");

    // Positions, not copies: a directory may list a million lumps.
    const auto& entries = directory_->entries;
    // Each entry is classified alone: a large directory's on every core, a run at a time.
    std::vector<std::optional<TextureCategory>> categories(entries.size());
    // Works in runs of 512 entries, and each call fills only the slots from begin to end of its
    // own run.
    radidu::parallelForRuns(entries.size(), 512, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            categories[i] = TextureCategory::of(entries[i].facts, *profile_);
    });
    std::map<TextureCategory, std::vector<std::uint32_t>> groups;
    // Grouping runs in one sequential pass, so each section lists its entries in directory order.
    // Positions are stored as uint32, which is smaller than size_t.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].facts.isTexture()) ++textureCount_;
        groups[*categories[i]].push_back(static_cast<std::uint32_t>(i));
    }
    // Walking allCases rather than the map fixes the section order and skips categories that have
    // no entries, so no section is empty.
    for (const TextureCategory category : TextureCategory::allCases) {
        auto group = groups.find(category);
        if (group != groups.end()) sections_.push_back({category, Entries(directory_.get(), std::move(group->second))});
    }

    auto flagged = std::make_shared<Flagged>();
    // Only whole files consult the Validator; contact sheets keep an empty set.
    if (flagsIssues) flagged->ids = radidu::Validator(profile_).needingAttention(directory_->facts());
    flagged->byHash.reserve(flagged->ids.size());
    for (const UUID& id : flagged->ids)
        flagged->byHash.emplace_back(std::hash<UUID>{}(id), id);
    // Sorted by hash alone, so ids that share a hash sit together in no set order, and isFlagged
    // has to scan that whole run.
    std::sort(flagged->byHash.begin(), flagged->byHash.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    flagged_ = std::move(flagged);

    iconTextures_ = ThumbnailSelection::lumps(*directory_, *profile_);
}

// Binary search finds the first pair with the id's hash, then the ids in that run of equal hashes
// are compared. A hash collision therefore never gives a false match, and an empty set returns
// false.
bool SheetContent::isFlagged(const UUID& id) const {
    const auto& byHash = flagged_->byHash;
    const std::size_t key = std::hash<UUID>{}(id);
    auto at = std::lower_bound(byHash.begin(), byHash.end(), key,
                               [](const auto& item, std::size_t wanted) { return item.first < wanted; });
    for (; at != byHash.end() && at->first == key; ++at)
        if (at->second == id) return true;
    return false;
}

QString SheetContent::fileSizeText() const {
    return ByteCountText::file(fileSize_);
}
QString SheetContent::formatName() const {
    return QString::fromStdString(format_->displayName());
}
QString SheetContent::gameName() const {
    return QString::fromStdString(profile_->displayName());
}

QString SheetContent::subtitle() const {
    // %n is the whole file's count and %1 the shown count, so the plural follows the total, which
    // is always the larger of the two here.
    if (totalTextureCount_) {
        //: Contact sheet header for part of a WAD: shown and total texture count, file size, file format,
        //: game palette
        return QCoreApplication::translate("SheetContent", "%1 of %n textures \u00B7 %2 \u00B7 %3 \u00B7 %4",
                                           nullptr, plural(*totalTextureCount_))
            .arg(QString::number(textureCount_), fileSizeText(), formatName(), gameName());
    }
    //: file manager preview header: texture count, file size, file format, game palette
    return QCoreApplication::translate("SheetContent", "%n textures \u00B7 %1 \u00B7 %2 \u00B7 %3", nullptr,
                                       plural(textureCount_))
        .arg(fileSizeText(), formatName(), gameName());
}

QString SheetContent::categoryCounts() const {
    QStringList parts;
    for (const auto& section : sections_)
        parts.append(count(static_cast<std::int64_t>(section.entries.size()), section.category));
    return parts.join(separator());
}

std::optional<QString> SheetContent::attention() const {
    if (flagged_->ids.empty()) return std::nullopt;
    // Counted apart: Qt's lupdate loops on a template call inside the count argument.
    const auto flagged = static_cast<std::int64_t>(flagged_->ids.size());
    //: file manager preview header: textures with problems
    return QCoreApplication::translate("SheetContent", "%n need attention", nullptr, plural(flagged));
}

QString SheetContent::countAndSize() const {
    //: Compact file manager preview: texture count and file size
    return QCoreApplication::translate("SheetContent", "%n textures \u00B7 %1", nullptr,
                                       plural(textureCount_))
        .arg(fileSizeText());
}

QString SheetContent::formatAndGame() const {
    //: Compact file manager preview: file format and game palette
    return QCoreApplication::translate("SheetContent", "%1 \u00B7 %2").arg(formatName(), gameName());
}

// Each category has its own source string, so translators can inflect each noun for the number.
QString SheetContent::count(std::int64_t count, TextureCategory category) {
    const int n = plural(count);
    switch (category.value()) {
    case TextureCategory::solid:
        //: Count of solid textures in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n solid", nullptr, n);
    case TextureCategory::liquid:
        //: Count of liquid textures in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n liquids", nullptr, n);
    case TextureCategory::sky:
        //: Count of sky textures in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n skies", nullptr, n);
    case TextureCategory::animated:
        //: Count of animated textures in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n animated", nullptr, n);
    case TextureCategory::transparent:
        //: Count of transparent textures in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n transparent", nullptr, n);
    case TextureCategory::randomTiles:
        //: Count of Half-Life's randomly tiled textures (-0…-9) in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n random tiles", nullptr, n);
    case TextureCategory::other:
        //: Count of non-texture lumps in the file manager preview header
        return QCoreApplication::translate("SheetContent", "%n other lumps", nullptr, n);
    }
    // Reached only for a value outside the listed categories, and gives an empty string.
    return {};
}

QString SheetContent::damagedTitle() {
    return QCoreApplication::translate("SheetContent", "This WAD file is damaged");
}

QString SheetContent::damagedMessage() {
    return QCoreApplication::translate("SheetContent",
                                       "Texelforge can’t read its textures. The file may be incomplete, "
                                       "for example after an interrupted download.");
}

SheetContent::LightnessTable SheetContent::lightness(const radidu::Palette& palette) {
    // Decodes the sRGB transfer curve to linear light; 0.04045 is where the straight segment meets
    // the power curve.
    const auto linear = [](std::uint8_t value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    LightnessTable table{};
    const auto colors = palette.colors();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& color = colors[i];
        // Relative luminance Y uses the Rec. 709 weights, then CIE L* takes a cube root above ε =
        // 216/24389 and the straight slope κ = 24389/27 below it. E.g. 255,255,255 gives Y = 1 and
        // L* = 116 − 16 = 100, and 0,0,0 gives 0.
        const double y = 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
        table[i] = y > 216.0 / 24389.0 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27.0;
    }
    return table;
}

std::optional<double> SheetContent::meanLightness() const {
    // The game palette's table is built once and used for every texture that has no palette of its
    // own.
    const LightnessTable game = lightness(profile_->palette());
    double sum = 0;
    std::int64_t count = 0;
    for (const auto& section : sections_) {
        for (const auto& entry : section.entries) {
            const radidu::Lump lump = entry.decode();
            const radidu::MipTexture* texture = lump.mipTexture();
            if (!texture || texture->mips.empty()) continue;
            // A texture with its own palette gets its own table; the empty table built otherwise
            // is never read.
            const LightnessTable own = texture->palette ? lightness(*texture->palette) : LightnessTable{};
            const LightnessTable& table = texture->palette ? own : game;
            // The smallest stored level keeps decoding and summing cheap for each texture.
            const radidu::IndexedImage& smallest = texture->mips.back();
            smallest.withPixels([&](std::span<const std::uint8_t> pixels) {
                for (const std::uint8_t index : pixels)
                    sum += table[index];
                // Pixels are counted, not textures, so a texture whose smallest level has more
                // pixels weighs more in the mean.
                count += static_cast<std::int64_t>(pixels.size());
            });
        }
    }
    // When there are no readable pixels at all, e.g. an empty sheet, the result is none instead of
    // a division by zero.
    if (count < 1) return std::nullopt;
    return sum / static_cast<double>(count);
}

} // namespace texelforgekit
