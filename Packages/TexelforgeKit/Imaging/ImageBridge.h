#pragma once
// Where the texture model meets Qt's images: RGBA and indexed textures to QImages and back, PNG data,
// pictures loaded from files or data at a bounded size with their orientation applied, and measured
// without decoding. Every image made here is 8 bits per channel RGBA, sRGB, with premultiplied alpha
// (QImage::Format_RGBA8888_Premultiplied); the core's RGBAImage holds straight alpha. Each operation
// answers none on failure and throws nothing. All are pure and may run on any thread.

#include "TexelforgeKit/Imaging/BitmapRecycler.h"
#include "TexelforgeKit/Imaging/DecodeBudget.h"

#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGBAImage.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>

namespace texelforgekit {

// The displayed size of a picture, its orientation applied.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const PixelSize&) const = default;
};

class ImageBridge {
public:
    ImageBridge() = delete;

    // A picture is decoded only when it needs at most this many bytes as RGBA at the size it is decoded.
    static constexpr std::int64_t maxDecodedBytes = std::int64_t{1} << 30;
    // Loads running at once take their share of this from decodeBudget(), estimated from the sizes the
    // pictures declare, and the others wait: one per core, large pictures would take many times as much.
    static constexpr std::int64_t decodeBudgetBytes = std::int64_t{1} << 30;
    static DecodeBudget& decodeBudget();

    // sRGB, shared by every image made here.
    static const QColorSpace& colorSpace();

    // The image with its alpha premultiplied; none when a side is 0 or less or too large for a QImage.
    static std::optional<QImage> qImage(const radidu::RGBAImage& image);
    // The image in the palette's colours, the given indices fully clear, drawn straight from the indices
    // into memory from `recycler` where one is given; the same pixels as qImage of the palette's RGBA
    // image. None as for that.
    static std::optional<QImage> qImage(const radidu::IndexedImage& image, const radidu::Palette& palette,
                                        const std::set<std::uint8_t>& transparent,
                                        BitmapRecycler* recycler = nullptr);
    // The same, each index with its own opacity.
    static std::optional<QImage> qImageWithOpacities(const radidu::IndexedImage& image,
                                                     const radidu::Palette& palette,
                                                     const radidu::Palette::Alpha& alpha,
                                                     BitmapRecycler* recycler = nullptr);
    // An 8-bit indexed image without alpha over the palette's 256 colours (unreadable pixels as index 0);
    // none for an empty image.
    static std::optional<QImage> indexedQImage(const radidu::IndexedImage& image,
                                               const radidu::Palette& palette);

    // The pixels of any image, in sRGB, alpha un-premultiplied; none when a side is below 1.
    static std::optional<radidu::RGBAImage> rgbaImage(const QImage& image);

    // PNG encoding; none when encoding fails.
    static std::optional<QByteArray> pngData(const QImage& image);

    // The first picture of a file or of data, oriented, at most maxPixelSize pixels on its larger side
    // (values below 1 count as 1) and never enlarged. PNG, JPEG, TIFF, BMP, GIF and whatever else Qt reads
    // go through Qt; TGA (by the ".tga" extension or by its header) through our own decoder; HEIC, HEIF
    // and AVIF through libheif. None when the picture cannot be read, or when it would need more than
    // maxDecodedBytes at the size it is decoded (its own size, or the bounded size where the decoder
    // scales while it decodes). Waits for its share of the decode budget before decoding.
    static std::optional<QImage> loadImage(const QString& path, std::optional<std::int64_t> maxPixelSize);
    static std::optional<QImage> loadImage(const QByteArray& data, std::optional<std::int64_t> maxPixelSize);

    // The displayed size of the first picture, read from its header without decoding; none when it cannot
    // be read.
    static std::optional<PixelSize> pixelSize(const QString& path);
    static std::optional<PixelSize> pixelSize(const QByteArray& data);

    // Whether a picture of this size has more pixels than any load decodes (maxDecodedBytes as RGBA), so
    // that no load of it succeeds whatever the format.
    static bool exceedsDecodeBound(const PixelSize& size);

    // A smaller copy whose larger side is at most maxSide, sides rounded and at least 1; never enlarged.
    static std::optional<QImage> thumbnail(const QImage& image, std::int64_t maxSide);

    // An image of width × height filled with copies of `image` from the top-left corner, the last ones cut
    // at the right and bottom edges; none when any side is 0 or less.
    static std::optional<QImage> tiled(const QImage& image, std::int64_t width, std::int64_t height);
};

} // namespace texelforgekit
