#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "TexelforgeKit/Imaging/HeifLibrary.h"
#include "TexelforgeKit/Imaging/TGADecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QList>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

namespace texelforgekit {

namespace {

constexpr QImage::Format bitmapFormat = QImage::Format_RGBA8888_Premultiplied;
constexpr std::int64_t maxDecodedPixels = ImageBridge::maxDecodedBytes / 4;
// Enough of a file's start for libheif's file-type check and a TGA header.
constexpr qint64 headLength = 64;
// What a TGA file may carry past its pixels: extension area, postage stamp, tables, developer area.
constexpr std::int64_t tgaTrailerAllowance = 1 << 20;

using ByteSpan = std::span<const std::uint8_t>;

ByteSpan bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

// Qt refuses images above its own allocation limit (128 MiB by default), too little for large photos.
void prepare() {
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(static_cast<int>(ImageBridge::maxDecodedBytes / (1024 * 1024)));
    });
}

bool withinBound(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= maxDecodedPixels / height;
}

// The size a picture of width × height is delivered at: its larger side at most maxPixelSize.
QSize boundedSize(std::int64_t width, std::int64_t height, std::optional<std::int64_t> maxPixelSize) {
    const std::int64_t full = std::max<std::int64_t>({width, height, 1});
    if (!maxPixelSize || *maxPixelSize >= full) return {static_cast<int>(width), static_cast<int>(height)};
    const double scale =
        static_cast<double>(std::max<std::int64_t>(*maxPixelSize, 1)) / static_cast<double>(full);
    const auto side = [&](std::int64_t length) {
        return static_cast<int>(std::max<long long>(1, std::llround(scale * static_cast<double>(length))));
    };
    return {side(width), side(height)};
}

// What decoding a picture of width × height delivered at `target` takes at its peak, estimated from the sizes
// alone: the whole picture as decoded (most readers decode every pixel and scale afterwards), then the
// delivered size twice over, scaled and converted.
std::int64_t decodeCost(std::int64_t width, std::int64_t height, QSize target) {
    if (!withinBound(width, height)) return ImageBridge::maxDecodedBytes;
    return 4 * width * height + 8 * std::int64_t{target.width()} * target.height();
}

DecodeBudget::Lease decodeShare(std::int64_t width, std::int64_t height,
                                std::optional<std::int64_t> maxPixelSize) {
    return ImageBridge::decodeBudget().take(
        decodeCost(width, height, boundedSize(width, height, maxPixelSize)));
}

// Pixels in sRGB: a picture tagged with another colour space is converted, as drawing into an sRGB
// bitmap would.
QImage inSRGB(QImage image) {
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == ImageBridge::colorSpace()) return image;
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.convertToColorSpace(ImageBridge::colorSpace());
    return image;
}

// A decoded picture as delivered: sRGB, bounded size, premultiplied RGBA.
std::optional<QImage> delivered(QImage image, std::optional<std::int64_t> maxPixelSize) {
    if (image.isNull()) return std::nullopt;
    const QSize size = boundedSize(image.width(), image.height(), maxPixelSize);
    if (size != image.size()) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = inSRGB(std::move(image)).convertToFormat(bitmapFormat);
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(ImageBridge::colorSpace());
    return image;
}

// MARK: HEIF

// Called only once isHeif has found a HEIF file, so the library is there.
const HeifLibrary& heif() {
    return *HeifLibrary::loaded();
}

struct HeifContextFree {
    void operator()(heif_context* context) const { heif().heif_context_free(context); }
};
struct HeifHandleRelease {
    void operator()(heif_image_handle* handle) const { heif().heif_image_handle_release(handle); }
};
struct HeifImageRelease {
    void operator()(heif_image* image) const { heif().heif_image_release(image); }
};
struct HeifOptionsFree {
    void operator()(heif_decoding_options* options) const { heif().heif_decoding_options_free(options); }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextFree>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleRelease>;

// Only a file that starts with a file-type box can be HEIF: the library is loaded for no other.
bool isHeif(ByteSpan head) {
    if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
    const HeifLibrary* library = HeifLibrary::loaded();
    if (!library) return false;
    const auto length = static_cast<int>(std::min<std::size_t>(head.size(), headLength));
    return library->heif_check_filetype(head.data(), length) == heif_filetype_yes_supported;
}

// The primary image of a parsed file; `read` fills the context (from memory or from a file).
template <typename Read> std::optional<std::pair<HeifContext, HeifHandle>> heifPrimary(Read&& read) {
    prepare();
    HeifContext context(heif().heif_context_alloc());
    if (!context || read(context.get()).code != heif_error_Ok) return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif().heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok || !handle)
        return std::nullopt;
    return std::pair{std::move(context), HeifHandle(handle)};
}

// The handle's size is the displayed size: libheif applies rotation and mirroring when it decodes.
std::optional<PixelSize> heifSize(const heif_image_handle* handle) {
    const int width = heif().heif_image_handle_get_width(handle);
    const int height = heif().heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0) return std::nullopt;
    return PixelSize{width, height};
}

// `share` as for qtImage.
std::optional<QImage> heifImage(heif_context* context, const heif_image_handle* handle,
                                std::optional<std::int64_t> maxPixelSize, DecodeBudget::Lease& share) {
    const auto size = heifSize(handle);
    if (!size || !withinBound(size->width, size->height)) return std::nullopt;
    share = decodeShare(size->width, size->height, maxPixelSize);
    // libheif decodes at the size the coded stream gives, which a damaged file can make far larger than the
    // size it declares; held near the declared size (some coding blocks of slack; the limit itself is refused),
    // the decoder refuses such a stream before allocating it.
    heif().heif_context_set_maximum_image_size_limit(context,
                                              static_cast<int>(std::max(size->width, size->height) + 16 + 1));

    const bool alpha = heif().heif_image_handle_has_alpha_channel(handle) != 0;
    std::unique_ptr<heif_decoding_options, HeifOptionsFree> options(heif().heif_decoding_options_alloc());
    if (!options) return std::nullopt;
    options->convert_hdr_to_8bit = 1;
    heif_image* decodedRaw = nullptr;
    const auto error =
        heif().heif_decode_image(handle, &decodedRaw, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    const std::unique_ptr<heif_image, HeifImageRelease> decoded(decodedRaw);
    if (error.code != heif_error_Ok || !decoded) return std::nullopt;

    const int pixelBytes = alpha ? 4 : 3;
    int stride = 0;
    const std::uint8_t* plane =
        heif().heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif().heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif().heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!plane || !withinBound(width, height) ||
        heif().heif_image_get_bits_per_pixel(decoded.get(), heif_channel_interleaved) != 8 * pixelBytes ||
        stride / pixelBytes < width)
        return std::nullopt;

    const bool premultiplied = heif().heif_image_handle_is_premultiplied_alpha(handle) != 0;
    QImage image(width, height,
                 !alpha          ? QImage::Format_RGB888
                 : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                 : QImage::Format_RGBA8888);
    if (image.isNull()) return std::nullopt;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), plane + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(width * pixelBytes));

    const auto profileType = heif().heif_image_handle_get_color_profile_type(handle);
    if (profileType == heif_color_profile_type_prof || profileType == heif_color_profile_type_rICC) {
        QByteArray profile(static_cast<qsizetype>(heif().heif_image_handle_get_raw_color_profile_size(handle)), 0);
        if (!profile.isEmpty() &&
            heif().heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(profile);
            if (space.isValid()) image.setColorSpace(space);
        }
    }
    return image;
}

// MARK: Qt

// The primaries and white point of sRGB as a cHRM chunk holds them: white, red, green, blue, each x then y,
// times 100000.
constexpr std::array<std::int64_t, 8> sRGBChromaticities{31270, 32900, 64000, 33000,
                                                         30000, 60000, 15000, 6000};
// How far each may be off: a thousandth, as libpng allows when it matches a cHRM against sRGB.
constexpr std::int64_t chromaticityTolerance = 100;

// Whether a PNG's only colour information is a gAMA chunk within 0.5 % of 1/2.2, alone or beside a cHRM
// chunk of the sRGB primaries and D65 white. Many tools write that into ordinary sRGB pictures, and libpng
// takes it for sRGB; Qt would convert from a plain 2.2 curve and shift the dark tones. Reads the chunk
// headers before the pixels and puts the device back where it was.
bool hasOnlySRGBGamma(QIODevice& device) {
    const qint64 start = device.pos();
    const auto bigEndian = [](const QByteArray& bytes, qsizetype at) {
        std::uint32_t value = 0;
        for (qsizetype i = 0; i < 4; ++i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return value;
    };
    std::optional<std::uint32_t> gamma;
    bool otherColorInformation = false;
    if (device.seek(start + 8)) {
        for (int chunks = 0; chunks < 256 && !otherColorInformation; ++chunks) {
            const QByteArray head = device.read(8);
            if (head.size() < 8) break;
            const std::uint32_t length = bigEndian(head, 0);
            const QByteArray type = head.mid(4, 4);
            if (type == "IDAT" || type == "IEND") break;
            if (type == "iCCP" || type == "sRGB" || type == "cICP") {
                otherColorInformation = true;
                break;
            }
            if ((type == "gAMA" && length == 4) || (type == "cHRM" && length == 32)) {
                const QByteArray value = device.read(length);
                if (value.size() < static_cast<qsizetype>(length)) break;
                if (type == "gAMA") {
                    gamma = bigEndian(value, 0);
                } else {
                    for (std::size_t i = 0; i < sRGBChromaticities.size(); ++i) {
                        const auto stored = std::int64_t{bigEndian(value, static_cast<qsizetype>(4 * i))};
                        if (std::abs(stored - sRGBChromaticities[i]) > chromaticityTolerance)
                            otherColorInformation = true;
                    }
                }
                if (!device.seek(device.pos() + 4)) break;
                continue;
            }
            // A cHRM of another length is damaged: it says nothing of sRGB.
            if (type == "cHRM") {
                otherColorInformation = true;
                break;
            }
            if (!device.seek(device.pos() + qint64{length} + 4)) break;
        }
    }
    device.seek(start);
    return gamma && !otherColorInformation && std::abs(*gamma * 2.2 / 100000.0 - 1.0) <= 0.005;
}

// A reader of a format told by its signature: Qt would otherwise load and ask every image plugin it has
// before it takes its own reader of that name.
void nameFormat(QImageReader& reader, const QByteArray& format) {
    for (const char* name : {"png", "jpeg", "gif", "tiff", "webp"})
        if (format == name) reader.setAutoDetectImageFormat(false);
}

// `share` is taken from the decode budget once the size is known, and held by the caller until the picture
// is delivered.
std::optional<QImage> qtImage(QIODevice& device, const QByteArray& format,
                              std::optional<std::int64_t> maxPixelSize, DecodeBudget::Lease& share) {
    const bool sRGBGamma = format == "png" && hasOnlySRGBGamma(device);
    const auto inItsSpace = [sRGBGamma](QImage image) {
        if (sRGBGamma) image.setColorSpace(ImageBridge::colorSpace());
        return image;
    };
    QImageReader reader(&device, format);
    nameFormat(reader, format);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool sized = stored.isValid() && !stored.isEmpty();
    if (sized) {
        const QSize target = boundedSize(stored.width(), stored.height(), maxPixelSize);
        // Readers that take a scaled size (JPEG, PNG) decode at about that size; the others decode the
        // whole picture. Qt's own allocation limit, set to the same bound, catches a reader that allocates
        // the whole picture after all.
        const QSize decoded = reader.supportsOption(QImageIOHandler::ScaledSize) ? target : stored;
        if (!withinBound(decoded.width(), decoded.height())) return std::nullopt;
        if (target != stored) reader.setScaledSize(target);
        share = decodeShare(stored.width(), stored.height(), maxPixelSize);
    } else {
        // Nothing to estimate from: the picture decodes alone.
        share = ImageBridge::decodeBudget().take(ImageBridge::maxDecodedBytes);
    }
    QImage image;
    if (reader.read(&image)) {
        // A picture whose header gave no size is bounded as soon as its size is known.
        if (!withinBound(image.width(), image.height())) return std::nullopt;
        return inItsSpace(std::move(image));
    }

    // Failing that, the plain picture at its own size and orientation.
    if (!sized || !withinBound(stored.width(), stored.height()) || !device.seek(0)) return std::nullopt;
    QImageReader plain(&device, format);
    nameFormat(plain, format);
    plain.setAutoTransform(false);
    if (!plain.read(&image)) return std::nullopt;
    return inItsSpace(std::move(image));
}

std::optional<PixelSize> qtSize(QIODevice& device, const QByteArray& format) {
    QImageReader reader(&device, format);
    nameFormat(reader, format);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return std::nullopt;
    // EXIF orientations 5 to 8 turn the picture by a quarter.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return PixelSize{stored.height(), stored.width()};
    return PixelSize{stored.width(), stored.height()};
}

// MARK: Telling the kinds apart

enum class Kind { unknown, qt, tga, heif };

struct Probe {
    Kind kind = Kind::unknown;
    QByteArray qtFormat;
    std::optional<TGADecoder::Header> tgaHeader;
};

// The formats most pictures come in, told by their signatures as Qt's readers tell them: knowing the format
// spares Qt from loading and asking every image plugin it has (see nameFormat), which costs a fresh process
// more than decoding a small picture.
QByteArray formatBySignature(ByteSpan head) {
    const auto startsWith = [&](std::string_view signature, std::size_t at = 0) {
        return head.size() >= at + signature.size() &&
               std::memcmp(head.data() + at, signature.data(), signature.size()) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n")) return QByteArrayLiteral("png");
    if (startsWith("\xff\xd8\xff")) return QByteArrayLiteral("jpeg");
    if (startsWith("GIF87a") || startsWith("GIF89a")) return QByteArrayLiteral("gif");
    if (startsWith(std::string_view("II*\0", 4)) || startsWith(std::string_view("MM\0*", 4)))
        return QByteArrayLiteral("tiff");
    if (startsWith("RIFF") && startsWith("WEBP", 8)) return QByteArrayLiteral("webp");
    return {};
}

// Libheif's file-type box first (a clear signature); then the ".tga" extension; then Qt's look at the
// content, unless Qt's claim is weak and the content passes as TGA. Qt's own TGA reader is never used.
Probe probe(QIODevice& device, ByteSpan head, bool tgaExtension, std::int64_t size,
            const std::function<bool()>& hasTGAFooter) {
    if (isHeif(head)) return {Kind::heif, {}, std::nullopt};
    const auto tga = TGADecoder::header(head);
    if (tgaExtension && tga) return {Kind::tga, {}, tga};
    QByteArray format = formatBySignature(head);
    if (format.isEmpty()) {
        format = QImageReader::imageFormat(&device);
        device.seek(0);
    }
    // Qt's icon, cursor and WBMP readers take little for a header, and claim many TGA files; a real icon
    // or cursor almost never passes the TGA check.
    const bool weakClaim =
        format.isEmpty() || format == "tga" || format == "ico" || format == "cur" || format == "wbmp";
    if (weakClaim && tga && TGADecoder::looksLikeTGA(*tga, size, hasTGAFooter())) return {Kind::tga, {}, tga};
    if (!format.isEmpty() && format != "tga") return {Kind::qt, format, std::nullopt};
    return {};
}

Probe probeData(QBuffer& buffer, const QByteArray& data) {
    const ByteSpan bytes = bytesOf(data);
    return probe(buffer, bytes.first(std::min<std::size_t>(bytes.size(), headLength)), false,
                 static_cast<std::int64_t>(bytes.size()), [&] { return TGADecoder::hasFooter(bytes); });
}

Probe probeFile(QFile& file) {
    const QByteArray head = file.peek(headLength);
    const bool tgaExtension = QFileInfo(file.fileName()).suffix().compare("tga", Qt::CaseInsensitive) == 0;
    const auto footer = [&] {
        QByteArray tail;
        if (file.seek(std::max<qint64>(file.size() - 26, 0))) tail = file.read(26);
        file.seek(0);
        return TGADecoder::hasFooter(bytesOf(tail));
    };
    return probe(file, bytesOf(head), tgaExtension, file.size(), footer);
}

// The bytes of a TGA file, but no more than a well-formed file with its header can hold.
QByteArray tgaFileBytes(QFile& file, const TGADecoder::Header& header) {
    const std::int64_t limit = header.maxEncodedSize() + tgaTrailerAllowance;
    return file.read(std::min<qint64>(file.size(), limit));
}

std::optional<QImage> tgaImage(ByteSpan bytes, const TGADecoder::Header& header) {
    if (!withinBound(header.width, header.height)) return std::nullopt;
    return TGADecoder::decode(bytes);
}

} // namespace

DecodeBudget& ImageBridge::decodeBudget() {
    static DecodeBudget budget(decodeBudgetBytes);
    return budget;
}

const QColorSpace& ImageBridge::colorSpace() {
    static const QColorSpace space(QColorSpace::SRgb);
    return space;
}

std::optional<QImage> ImageBridge::qImage(const radidu::RGBAImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.width > INT_MAX || image.height > INT_MAX)
        return std::nullopt;
    QImage result(static_cast<int>(image.width), static_cast<int>(image.height), bitmapFormat);
    if (result.isNull()) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(4 * image.width);
    for (int y = 0; y < result.height(); ++y) {
        const std::uint8_t* from = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* to = result.scanLine(y);
        std::memcpy(to, from, rowBytes);
        for (std::size_t at = 0; at < rowBytes; at += 4) {
            const unsigned alpha = to[at + 3];
            if (alpha == 255) continue;
            for (std::size_t c = 0; c < 3; ++c)
                to[at + c] = static_cast<std::uint8_t>((to[at + c] * alpha + 127) / 255);
        }
    }
    result.setColorSpace(colorSpace());
    return result;
}

namespace {

// The indexed image drawn through a table of premultiplied colours in one pass, straight into the image's
// own pixels: no RGBA copy on the way. Unreadable pixels draw as index 0.
std::optional<QImage> paletteImage(const radidu::IndexedImage& image, const radidu::Palette& palette,
                                   const std::function<std::uint8_t(std::uint8_t)>& alphaOf,
                                   BitmapRecycler* recycler) {
    if (image.width() <= 0 || image.height() <= 0 || image.width() > INT_MAX || image.height() > INT_MAX)
        return std::nullopt;
    const int width = static_cast<int>(image.width());
    const int height = static_cast<int>(image.height());
    QImage result =
        recycler ? recycler->image(width, height, bitmapFormat) : QImage(width, height, bitmapFormat);
    if (result.isNull()) return std::nullopt;
    // Rounded as qImage(RGBAImage) premultiplies, so both ways give the same bytes.
    std::array<std::uint32_t, radidu::Palette::colorCount> table;
    const auto colors = palette.colors();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const unsigned alpha = alphaOf(static_cast<std::uint8_t>(i));
        const auto premultiplied = [alpha](unsigned channel) {
            return static_cast<std::uint8_t>(alpha == 255 ? channel : (channel * alpha + 127) / 255);
        };
        const std::array<std::uint8_t, 4> bytes{premultiplied(colors[i].r), premultiplied(colors[i].g),
                                                premultiplied(colors[i].b), static_cast<std::uint8_t>(alpha)};
        std::memcpy(&table[i], bytes.data(), 4);
    }
    const auto columns = static_cast<std::size_t>(width);
    const auto rowBytes = static_cast<std::size_t>(result.bytesPerLine());
    std::uint8_t* const bits = result.bits();
    const auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(bits + rowBytes * static_cast<std::size_t>(y));
    };
    const bool painted = image.withPixels([&](std::span<const std::uint8_t> pixels) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = pixels.data() + columns * static_cast<std::size_t>(y);
            std::uint32_t* to = row(y);
            for (std::size_t x = 0; x < columns; ++x)
                to[x] = table[from[x]];
        }
    });
    if (!painted) {
        for (int y = 0; y < height; ++y)
            std::fill_n(row(y), columns, table[0]);
    }
    result.setColorSpace(ImageBridge::colorSpace());
    return result;
}

} // namespace

std::optional<QImage> ImageBridge::qImage(const radidu::IndexedImage& image, const radidu::Palette& palette,
                                          const std::set<std::uint8_t>& transparent,
                                          BitmapRecycler* recycler) {
    std::array<bool, radidu::Palette::colorCount> clear{};
    for (const std::uint8_t index : transparent)
        clear[index] = true;
    return paletteImage(
        image, palette, [&](std::uint8_t i) -> std::uint8_t { return clear[i] ? 0 : 255; }, recycler);
}

std::optional<QImage> ImageBridge::qImageWithOpacities(const radidu::IndexedImage& image,
                                                       const radidu::Palette& palette,
                                                       const radidu::Palette::Alpha& alpha,
                                                       BitmapRecycler* recycler) {
    return paletteImage(
        image, palette, [&](std::uint8_t i) { return alpha[i]; }, recycler);
}

std::optional<QImage> ImageBridge::indexedQImage(const radidu::IndexedImage& image,
                                                 const radidu::Palette& palette) {
    if (image.width() <= 0 || image.height() <= 0 || image.width() > INT_MAX || image.height() > INT_MAX)
        return std::nullopt;
    QImage result(static_cast<int>(image.width()), static_cast<int>(image.height()), QImage::Format_Indexed8);
    if (result.isNull()) return std::nullopt;
    QList<QRgb> table;
    table.reserve(radidu::Palette::colorCount);
    for (const auto& color : palette.colors())
        table.push_back(qRgb(color.r, color.g, color.b));
    result.setColorTable(table);
    const auto pixels = image.drawablePixels();
    const auto width = static_cast<std::size_t>(image.width());
    for (int y = 0; y < result.height(); ++y)
        std::memcpy(result.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * width, width);
    result.setColorSpace(colorSpace());
    return result;
}

std::optional<radidu::RGBAImage> ImageBridge::rgbaImage(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
    const QImage bitmap = inSRGB(image).convertToFormat(bitmapFormat);
    if (bitmap.isNull()) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(4 * bitmap.width());
    radidu::RGBAImage::Bytes pixels(rowBytes * static_cast<std::size_t>(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * rowBytes, bitmap.constScanLine(y),
                    rowBytes);
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        const unsigned alpha = pixels[at + 3];
        if (alpha == 0 || alpha == 255) continue;
        for (std::size_t c = 0; c < 3; ++c)
            pixels[at + c] =
                static_cast<std::uint8_t>(std::min((pixels[at + c] * 255u + alpha / 2) / alpha, 255u));
    }
    return radidu::RGBAImage(bitmap.width(), bitmap.height(), std::move(pixels));
}

std::optional<QByteArray> ImageBridge::pngData(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    return data;
}

std::optional<QImage> ImageBridge::loadImage(const QString& path, std::optional<std::int64_t> maxPixelSize) {
    prepare();
    // Regular files only: a folder, a pipe or a device is no picture, and reading one may never end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const Probe found = probeFile(file);
    DecodeBudget::Lease share;
    switch (found.kind) {
    case Kind::heif: {
        const QByteArray name = QFile::encodeName(path);
        auto primary = heifPrimary([&](heif_context* context) {
            return heif().heif_context_read_from_file(context, name.constData(), nullptr);
        });
        if (!primary) return std::nullopt;
        return delivered(
            heifImage(primary->first.get(), primary->second.get(), maxPixelSize, share).value_or(QImage()),
            maxPixelSize);
    }
    case Kind::tga: {
        if (!withinBound(found.tgaHeader->width, found.tgaHeader->height)) return std::nullopt;
        share = decodeShare(found.tgaHeader->width, found.tgaHeader->height, maxPixelSize);
        const QByteArray bytes = tgaFileBytes(file, *found.tgaHeader);
        return delivered(tgaImage(bytesOf(bytes), *found.tgaHeader).value_or(QImage()), maxPixelSize);
    }
    case Kind::qt:
        return delivered(qtImage(file, found.qtFormat, maxPixelSize, share).value_or(QImage()), maxPixelSize);
    case Kind::unknown:
        break;
    }
    return std::nullopt;
}

std::optional<QImage> ImageBridge::loadImage(const QByteArray& data,
                                             std::optional<std::int64_t> maxPixelSize) {
    prepare();
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    const Probe found = probeData(buffer, data);
    DecodeBudget::Lease share;
    switch (found.kind) {
    case Kind::heif: {
        auto primary = heifPrimary([&](heif_context* context) {
            return heif().heif_context_read_from_memory_without_copy(context, data.constData(),
                                                              static_cast<std::size_t>(data.size()), nullptr);
        });
        if (!primary) return std::nullopt;
        return delivered(
            heifImage(primary->first.get(), primary->second.get(), maxPixelSize, share).value_or(QImage()),
            maxPixelSize);
    }
    case Kind::tga:
        if (!withinBound(found.tgaHeader->width, found.tgaHeader->height)) return std::nullopt;
        share = decodeShare(found.tgaHeader->width, found.tgaHeader->height, maxPixelSize);
        return delivered(tgaImage(bytesOf(data), *found.tgaHeader).value_or(QImage()), maxPixelSize);
    case Kind::qt:
        return delivered(qtImage(buffer, found.qtFormat, maxPixelSize, share).value_or(QImage()),
                         maxPixelSize);
    case Kind::unknown:
        break;
    }
    return std::nullopt;
}

namespace {

// The size a probed picture declares; HEIF through the given context reader.
template <typename ReadHeif>
std::optional<PixelSize> declaredSize(const Probe& found, QIODevice& device, ReadHeif&& readHeif) {
    switch (found.kind) {
    case Kind::heif: {
        const auto primary = heifPrimary(readHeif);
        return primary ? heifSize(primary->second.get()) : std::nullopt;
    }
    case Kind::tga:
        return PixelSize{found.tgaHeader->width, found.tgaHeader->height};
    case Kind::qt:
        return qtSize(device, found.qtFormat);
    case Kind::unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<PixelSize> ImageBridge::pixelSize(const QString& path) {
    prepare();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    return declaredSize(probeFile(file), file, [&](heif_context* context) {
        return heif().heif_context_read_from_file(context, name.constData(), nullptr);
    });
}

std::optional<PixelSize> ImageBridge::pixelSize(const QByteArray& data) {
    prepare();
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return declaredSize(probeData(buffer, data), buffer, [&](heif_context* context) {
        return heif().heif_context_read_from_memory_without_copy(context, data.constData(),
                                                          static_cast<std::size_t>(data.size()), nullptr);
    });
}

bool ImageBridge::exceedsDecodeBound(const PixelSize& size) {
    return size.width > 0 && size.height > 0 && !withinBound(size.width, size.height);
}

std::optional<QImage> ImageBridge::thumbnail(const QImage& image, std::int64_t maxSide) {
    if (image.isNull()) return std::nullopt;
    const double longest = std::max(image.width(), image.height());
    const double scale = std::min(static_cast<double>(maxSide) / longest, 1.0);
    const auto side = [&](int length) {
        return static_cast<int>(std::max<long long>(1, std::llround(scale * length)));
    };
    const QSize size(side(image.width()), side(image.height()));
    QImage result = inSRGB(image);
    if (size != result.size()) result = result.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result = result.convertToFormat(bitmapFormat);
    if (result.isNull()) return std::nullopt;
    result.setColorSpace(colorSpace());
    return result;
}

std::optional<QImage> ImageBridge::tiled(const QImage& image, std::int64_t width, std::int64_t height) {
    if (image.isNull() || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return std::nullopt;
    const QImage tile = inSRGB(image).convertToFormat(bitmapFormat);
    QImage result(static_cast<int>(width), static_cast<int>(height), bitmapFormat);
    if (tile.isNull() || result.isNull()) return std::nullopt;
    const auto tileWidth = static_cast<std::int64_t>(tile.width());
    for (int y = 0; y < result.height(); ++y) {
        const std::uint8_t* from = tile.constScanLine(y % tile.height());
        std::uint8_t* to = result.scanLine(y);
        for (std::int64_t x = 0; x < width; x += tileWidth)
            std::memcpy(to + 4 * x, from, static_cast<std::size_t>(4 * std::min(tileWidth, width - x)));
    }
    result.setColorSpace(colorSpace());
    return result;
}

} // namespace texelforgekit
