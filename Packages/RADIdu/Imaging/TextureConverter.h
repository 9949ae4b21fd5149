#pragma once
// Turns a picture into a mip texture of one game: fits its size to the game's rules and the import
// options, crops and resamples it in linear light, decides from the texture's name whether its
// transparency becomes the game's transparent index, picks the colours (the game's palette less the
// colours to avoid, or a palette of the picture's own for games whose textures carry one) and quantises
// every mip level. A value holding one game profile; conversions share nothing and may run on many threads
// at once. Throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/ImportOptions.h"
#include "RADIdu/Imaging/LinearImage.h"
#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGBAImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace radidu {

class TextureConverter {
public:
    // Precondition: a profile.
    explicit TextureConverter(std::shared_ptr<const GameProfile> profile);
    // Keeps a copy of the profile.
    explicit TextureConverter(const GameProfile& profile);

    const GameProfile& profile() const { return *profile_; }

    // The size a picture of this size becomes, or nothing when it cannot be imported: a side of 0 or less,
    // a size limit below the game's size multiple (scale and crop modes), or in keepSize mode a size that
    // is not a multiple of it or exceeds the game's import limit.
    std::optional<TextureSize> targetSize(std::int64_t width, std::int64_t height,
                                          const ImportOptions& options) const;

    // The texture, or nothing exactly when targetSize gives nothing. Only the classification of `name` is
    // used.
    std::optional<MipTexture> convert(const RGBAImage& image, const std::string& name,
                                      const ImportOptions& options) const;

    struct OwnPalette {
        Palette::Colors colors;
        // Over those colours, allowing the slots that hold picked colours.
        ColorQuantizer quantizer;
    };
    // A palette built from the picture (k-means), for games whose textures carry their own. A see-through
    // kind keeps the transparent index free of picked colours and gives it the game's see-through colour.
    OwnPalette ownPalette(const LinearImage& image, SurfaceKind kind) const;

private:
    std::shared_ptr<const GameProfile> profile_;
};

} // namespace radidu
