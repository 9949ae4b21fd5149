#pragma once
// What a texture sheet shows: the file's name and size, its directory, game and format, the textures
// grouped into sections by category, the textures that need attention, the one or four textures of the
// header icon and, when only some textures are shown, how many the whole file has; with the texts that
// describe the file in sheet headers and on the preview card. A plain value fixed at construction, safe
// to copy and to read from any thread. Throws nothing.

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/TextureDirectory.h"
#include "RADIdu/Model/UUID.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace texelforgekit {

class SheetContent {
public:
    using ProfilePointer = std::shared_ptr<const radidu::GameProfile>;
    using FormatPointer = std::shared_ptr<const radidu::TextureContainerFormat>;

    // The entries of a section: positions in the content's directory, read as its entries. Copies share
    // the positions; valid while a content that holds the directory lives.
    class Entries {
    public:
        using Entry = radidu::TextureDirectory::Entry;

        class Iterator {
        public:
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            Iterator() = default;
            Iterator(const Entries* entries, std::size_t at) : entries_(entries), at_(at) {}
            const Entry& operator*() const { return (*entries_)[at_]; }
            const Entry* operator->() const { return &(*entries_)[at_]; }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++at_;
                return before;
            }
            bool operator==(const Iterator& other) const { return at_ == other.at_; }

        private:
            const Entries* entries_ = nullptr;
            std::size_t at_ = 0;
        };

        Entries() = default;
        Entries(const radidu::TextureDirectory* directory, std::vector<std::uint32_t> positions)
            : directory_(directory),
              positions_(std::make_shared<const std::vector<std::uint32_t>>(std::move(positions))) {}

        std::size_t size() const { return positions_ ? positions_->size() : 0; }
        bool empty() const { return size() == 0; }
        const Entry& operator[](std::size_t i) const { return directory_->entries[(*positions_)[i]]; }
        Iterator begin() const { return {this, 0}; }
        Iterator end() const { return {this, size()}; }

    private:
        const radidu::TextureDirectory* directory_ = nullptr;
        std::shared_ptr<const std::vector<std::uint32_t>> positions_;
    };

    struct Section {
        TextureCategory category;
        Entries entries;
    };

    // A whole file: every lump, grouped, the textures with problems flagged. Preconditions: profile and
    // format are not null.
    SheetContent(radidu::TextureDirectory directory, std::string fileName, std::int64_t fileSize,
                 ProfilePointer profile, FormatPointer format);
    // The textures of a contact sheet: those of `showing` that are textures of the directory, in that
    // order, each once; nothing flagged.
    static SheetContent contactSheet(const radidu::TextureDirectory& of,
                                     const std::vector<radidu::UUID>& showing, std::string fileName,
                                     std::int64_t fileSize, ProfilePointer profile, FormatPointer format);

    const std::string& fileName() const { return fileName_; }
    std::int64_t fileSize() const { return fileSize_; }
    const radidu::TextureDirectory& directory() const { return *directory_; }
    const radidu::GameProfile& profile() const { return *profile_; }
    const ProfilePointer& profilePointer() const { return profile_; }
    const radidu::TextureContainerFormat& format() const { return *format_; }
    const FormatPointer& formatPointer() const { return format_; }
    // In category order; no section is empty; every entry of the directory is in exactly one.
    const std::vector<Section>& sections() const { return sections_; }
    // The ids of the textures that need attention, in directory order.
    const std::vector<radidu::UUID>& flagged() const { return flagged_->ids; }
    bool isFlagged(const radidu::UUID& id) const;
    const std::vector<radidu::Lump>& iconTextures() const { return iconTextures_; }
    const std::optional<std::int64_t>& totalTextureCount() const { return totalTextureCount_; }
    // The directory's mip textures; opaque lumps are not counted.
    std::int64_t textureCount() const { return textureCount_; }

    // "12 textures · 1.2 MB · WAD2 · Quake"; for part of a file "12 of 40 textures · …".
    QString subtitle() const;
    // The count of every section, joined by " · ".
    QString categoryCounts() const;
    // "3 need attention"; none when nothing is flagged.
    std::optional<QString> attention() const;
    // "12 textures · 1.2 MB".
    QString countAndSize() const;
    // "WAD2 · Quake".
    QString formatAndGame() const;

    // "12 solid", "3 liquids", "1 skies", … for one category.
    static QString count(std::int64_t count, TextureCategory category);
    static QString damagedTitle();
    static QString damagedMessage();

    using LightnessTable = std::array<double, 256>;
    // The CIE L* lightness (0 black … 100 white) of each colour of the palette, in index order.
    static LightnessTable lightness(const radidu::Palette& palette);
    // The mean L* of the pixels of every texture's smallest stored level, each through its own palette or
    // else the game's; see-through pixels count with their colour, unreadable levels not at all. None when
    // no pixel counts. Decodes every entry: for a background thread.
    std::optional<double> meanLightness() const;

private:
    SheetContent(radidu::TextureDirectory directory, std::string fileName, std::int64_t fileSize,
                 ProfilePointer profile, FormatPointer format, bool flagsIssues,
                 std::optional<std::int64_t> totalTextureCount);

    QString fileSizeText() const;
    QString formatName() const;
    QString gameName() const;

    std::string fileName_;
    std::int64_t fileSize_ = 0;
    // Shared by copies, so that a copy of a content of a million lumps costs nothing; never changed.
    std::shared_ptr<const radidu::TextureDirectory> directory_;
    ProfilePointer profile_;
    FormatPointer format_;
    std::vector<Section> sections_;
    struct Flagged {
        std::vector<radidu::UUID> ids;
        // The ids' hashes with the ids, in hash order: an integer sort, cheap for a million.
        std::vector<std::pair<std::size_t, radidu::UUID>> byHash;
    };
    std::shared_ptr<const Flagged> flagged_;
    std::vector<radidu::Lump> iconTextures_;
    std::optional<std::int64_t> totalTextureCount_;
    std::int64_t textureCount_ = 0;
};

} // namespace texelforgekit
