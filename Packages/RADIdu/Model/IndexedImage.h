#pragma once
// An 8-bit palette-index image, row after row from the top: its pixels are in memory or are read from the
// opened file on every access (never kept in the value). Strict access (pixelArray, withPixels,
// withMutablePixels) gives nothing when stored pixels can no longer be read; drawablePixels gives zeros.
// Nothing here throws, except what a caller's body throws.

#include "RADIdu/Binary/FileSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace radidu {

class IndexedImage;

// The bytes of an IndexedImage. Owned bytes are shared between copies until one of them is modified, so
// copying an image never copies its pixels.
class PixelStorage {
public:
    using Bytes = std::vector<std::uint8_t>;

    static PixelStorage owned(Bytes pixels);
    static PixelStorage stored(FileSlice slice);

    PixelStorage(const PixelStorage&) = default;
    PixelStorage& operator=(const PixelStorage&) = default;
    // Moves leave the source empty; a moved-from image may only be assigned or destroyed.
    PixelStorage(PixelStorage&&) noexcept = default;
    PixelStorage& operator=(PixelStorage&&) noexcept = default;

    bool isOwned() const { return value_.index() == 0; }
    // The owned bytes; null for a stored slice.
    const Bytes* ownedPixels() const;
    // The slice; null for owned bytes.
    const FileSlice* storedSlice() const { return std::get_if<FileSlice>(&value_); }
    std::int64_t count() const;

    // By content. Stored slices of equal count are equal without a read when they share source and offset
    // or lineage; otherwise both are read, and a failed read makes them unequal.
    bool operator==(const PixelStorage& other) const;

private:
    friend class IndexedImage;
    using Value = std::variant<std::shared_ptr<Bytes>, FileSlice>;
    explicit PixelStorage(Value value) : value_(std::move(value)) {}

    Value value_;
};

namespace detail {
// What withPixels / withMutablePixels return: the body's result when the pixels could be had, else nothing;
// for a body returning nothing, whether it ran.
template <typename R> struct PixelAccessResult { using type = std::optional<std::remove_cvref_t<R>>; };
template <> struct PixelAccessResult<void> { using type = bool; };
} // namespace detail

class IndexedImage {
public:
    using Bytes = PixelStorage::Bytes;

    // Owned pixels. Precondition: width, height >= 0 and pixels.size() == width * height.
    IndexedImage(std::int64_t width, std::int64_t height, Bytes pixels);
    // Any storage (the codec's stored levels). Precondition: storage.count() == width * height.
    IndexedImage(std::int64_t width, std::int64_t height, PixelStorage storage);

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    std::int64_t pixelCount() const { return width_ * height_; }
    const PixelStorage& storage() const { return storage_; }

    // Calls body(std::span<const std::uint8_t>) with the pixels. Stored pixels are read first; when that
    // fails the body is not called and the result is empty (false for a void body).
    template <typename Body> auto withPixels(Body&& body) const {
        using R = std::invoke_result_t<Body&, std::span<const std::uint8_t>>;
        using Result = typename detail::PixelAccessResult<R>::type;
        PixelBuffer buffer;
        const auto pixels = readablePixels(buffer);
        if (!pixels) return Result{};
        if constexpr (std::is_void_v<R>) {
            body(*pixels);
            return Result{true};
        } else {
            return Result(std::in_place, body(*pixels));
        }
    }

    // The pixels; empty when stored pixels cannot be read.
    std::optional<Bytes> pixelArray() const;
    // The pixels, or pixelCount() zeros when stored pixels cannot be read: for drawing only.
    Bytes drawablePixels() const;

    // Calls body(std::span<std::uint8_t>) to modify the pixels in place; afterwards the image owns them
    // (also when body throws). When stored pixels cannot be read the body is not called, the result is
    // empty (false for a void body) and the image stays as it was.
    template <typename Body> auto withMutablePixels(Body&& body) {
        using R = std::invoke_result_t<Body&, std::span<std::uint8_t>>;
        using Result = typename detail::PixelAccessResult<R>::type;
        Bytes* pixels = uniqueOwnedPixels();
        if (!pixels) return Result{};
        const std::span<std::uint8_t> view(*pixels);
        if constexpr (std::is_void_v<R>) {
            body(view);
            return Result{true};
        } else {
            return Result(std::in_place, body(view));
        }
    }

    // This image with `other` to its right: each row is this image's row, then the other's. Stored pixels
    // that cannot be read count as zeros. Precondition: equal heights.
    IndexedImage joined(const IndexedImage& beside) const;
    // Shifted by half its size with wrap-around, so the seams of a tiling texture meet in the middle: output
    // (x, y) is input ((x + w / 2) mod w, (y + h / 2) mod h). Unreadable stored pixels count as zeros; an
    // image with a side of 0 comes back as it is.
    IndexedImage offsetByHalf() const;

    bool operator==(const IndexedImage& other) const;
    // Width and height only: never reads.
    std::size_t hashValue() const;

private:
    // What a view of stored pixels needs kept while it is looked at: the bytes read from a file, or the
    // source's bytes in memory, which are looked at where they are.
    struct PixelBuffer {
        Bytes read;
        std::shared_ptr<const ByteBuffer> inMemory;
    };
    // A view of the owned bytes or of the stored ones, kept in `buffer`; empty when the read fails.
    std::optional<std::span<const std::uint8_t>> readablePixels(PixelBuffer& buffer) const;
    // Makes the storage owned and unshared and returns its bytes; null (storage untouched) when stored
    // bytes cannot be read.
    Bytes* uniqueOwnedPixels();

    std::int64_t width_;
    std::int64_t height_;
    PixelStorage storage_;
};

} // namespace radidu

template <> struct std::hash<radidu::IndexedImage> {
    std::size_t operator()(const radidu::IndexedImage& image) const { return image.hashValue(); }
};
