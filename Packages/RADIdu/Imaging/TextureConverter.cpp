#include "RADIdu/Imaging/TextureConverter.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Imaging/MipmapGenerator.h"
#include "RADIdu/Imaging/PaletteBuilder.h"
#include "RADIdu/Imaging/Resampler.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace radidu {

TextureConverter::TextureConverter(std::shared_ptr<const GameProfile> profile)
    : profile_((precondition(profile != nullptr, "a texture converter needs a game profile"),
                std::move(profile))) {}

TextureConverter::TextureConverter(const GameProfile& profile) : TextureConverter(profile.clone()) {}

std::optional<TextureSize> TextureConverter::targetSize(std::int64_t width, std::int64_t height,
                                                        const ImportOptions& options) const {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::int64_t multiple = profile_->sizeMultiple();
    const std::int64_t gameLimit = profile_->maxImportDimension();

    if (options.sizeMode == SizeMode::keepSize) {
        // The user's limit is not consulted here: the picture is taken as it is or not at all.
        if (width % multiple != 0 || height % multiple != 0 || width > gameLimit || height > gameLimit)
            return std::nullopt;
        return TextureSize{width, height};
    }

    const std::int64_t limit = std::min(gameLimit, options.maxDimension.value_or(gameLimit));
    // A limit below one multiple (a settings file or command line can say 0, or less) leaves no valid size,
    // and a side of 0 must never reach the resampler.
    if (limit < multiple) return std::nullopt;
    const std::int64_t cap = multiple * (limit / multiple);
    const auto fit = [&](std::int64_t steps) { return std::clamp(multiple * steps, multiple, cap); };

    if (options.sizeMode == SizeMode::cropToMultiple)
        return TextureSize{fit(width / multiple), fit(height / multiple)};

    const double factor =
        std::min(static_cast<double>(limit) / static_cast<double>(std::max(width, height)), 1.0);
    const auto steps = [&](std::int64_t side) {
        // std::round takes halves away from zero.
        return static_cast<std::int64_t>(
            std::round(factor * static_cast<double>(side) / static_cast<double>(multiple)));
    };
    return TextureSize{fit(steps(width)), fit(steps(height))};
}

std::optional<MipTexture> TextureConverter::convert(const RGBAImage& image, const std::string& name,
                                                    const ImportOptions& options) const {
    const auto size = targetSize(image.width, image.height, options);
    if (!size) return std::nullopt;

    const SurfaceKind kind = profile_->classify(name);
    const auto transparentIndex = profile_->transparentIndex();
    const bool useTransparency = options.transparency && kind == SurfaceKind::transparent && transparentIndex;
    const auto format = FormatRegistry::standard().format(profile_->defaultFormatID());
    const std::int64_t levels = format ? format->mipLevels() : profile_->mipLevels();

    // A picture taken as it is into the game's palette: level 0 is matched straight from its bytes.
    if (image.width == size->width && image.height == size->height && !useTransparency &&
        !profile_->texturesHaveOwnPalettes()) {
        const auto quantizer = ColorQuantizer::shared(
            profile_->palette(), ColorQuantizer::allowedIndices(*profile_, !options.avoidFullbrights, kind));
        return MipTexture(MipmapGenerator::mips(image, levels, *quantizer, options.dither,
                                                static_cast<float>(options.ditherStrength)),
                          std::nullopt);
    }

    LinearImage working(image);
    if (options.sizeMode == SizeMode::cropToMultiple) working = working.cropped(size->width, size->height);
    // A crop smaller than the size is scaled up. A picture that already has the size is left alone (and not
    // copied: at 1024 × 1024 a copy costs as much as halving all the further levels).
    if (working.width != size->width || working.height != size->height)
        working = Resampler::resize(working, size->width, size->height);

    // Without transparency partly clear pixels keep their premultiplied colour, darkened toward black.
    if (!useTransparency) working.alpha.reset();

    std::optional<Palette> ownColors;
    std::shared_ptr<const ColorQuantizer> quantizer;
    if (profile_->texturesHaveOwnPalettes()) {
        auto own = ownPalette(working, kind);
        ownColors = Palette(own.colors);
        quantizer = std::make_shared<const ColorQuantizer>(std::move(own.quantizer));
    } else {
        quantizer = ColorQuantizer::shared(profile_->palette(),
                                           ColorQuantizer::allowedIndices(*profile_, !options.avoidFullbrights, kind));
    }

    auto mips = MipmapGenerator::mips(std::move(working), levels, *quantizer, options.dither,
                                      static_cast<float>(options.ditherStrength),
                                      useTransparency ? transparentIndex : std::nullopt);
    return MipTexture(std::move(mips), std::move(ownColors));
}

TextureConverter::OwnPalette TextureConverter::ownPalette(const LinearImage& image, SurfaceKind kind) const {
    const auto transparentIndex = profile_->transparentIndex();
    // The import option is not consulted: a see-through texture always keeps its transparent slot free.
    const std::optional<std::uint8_t> reserved =
        kind == SurfaceKind::transparent ? transparentIndex : std::optional<std::uint8_t>();

    const auto split = image.separated(0.5f);
    const auto picked = PaletteBuilder{PaletteBuilder::Method::kMeans}.colors(
        split.colors, reserved ? Palette::colorCount - 1 : Palette::colorCount, &split.transparent);

    Palette::Colors colors{};
    std::set<std::uint8_t> allowed;
    std::size_t slot = 0;
    for (const RGB8& color : picked) {
        if (reserved && slot == *reserved) ++slot;
        colors[slot] = color;
        allowed.insert(static_cast<std::uint8_t>(slot));
        ++slot;
    }
    if (reserved) colors[*reserved] = profile_->seeThroughColor();
    // A picture without one opaque pixel still needs a colour to match (its pixels all end see-through).
    if (allowed.empty()) allowed.insert(0);
    return OwnPalette{colors, ColorQuantizer(Palette(colors), allowed)};
}

} // namespace radidu
