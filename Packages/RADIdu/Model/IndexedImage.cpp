/*
 * Holds palette-index pixels either as owned bytes shared between copies or as a slice of a file
 * read when needed. Readers take owned bytes directly, borrow a file's in-memory bytes through a
 * caller's PixelBuffer, or read the slice, with a WADError treated as unreadable. Writes go
 * through uniqueOwnedPixels, which first copies shared bytes or loads the slice, so other copies
 * stay unchanged. Equality compares contents across both storage kinds, while the hash covers only
 * the size.
 */
#include "RADIdu/Model/IndexedImage.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <limits>

namespace radidu {

namespace {

// Dividing instead of multiplying checks that width × height fits 64 bits. Width 2³² with height
// 2³¹ fails, since the limit for that width is 2³¹ - 1.
bool validSize(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 &&
           (width == 0 || height <= std::numeric_limits<std::int64_t>::max() / width);
}

// The slice's bytes, or nothing when its source can no longer give them.
std::optional<PixelStorage::Bytes> readSlice(const FileSlice& slice) {
    try {
        return slice.data("");
    } catch (const WADError&) {
        return std::nullopt;
    }
}

} // namespace

PixelStorage PixelStorage::owned(Bytes pixels) {
    return PixelStorage(std::make_shared<Bytes>(std::move(pixels)));
}

PixelStorage PixelStorage::stored(FileSlice slice) {
    // A stored slice must have a source to read from later.
    precondition(slice.source() != nullptr, "stored pixels need a source");
    return PixelStorage(std::move(slice));
}

const PixelStorage::Bytes* PixelStorage::ownedPixels() const {
    const auto* owned = std::get_if<std::shared_ptr<Bytes>>(&value_);
    return owned ? owned->get() : nullptr;
}

// A stored slice reports its count without reading any bytes.
std::int64_t PixelStorage::count() const {
    if (const auto* bytes = ownedPixels()) return static_cast<std::int64_t>(bytes->size());
    return storedSlice()->count();
}

bool PixelStorage::operator==(const PixelStorage& other) const {
    const Bytes* mine = ownedPixels();
    const Bytes* theirs = other.ownedPixels();
    // Copies sharing one buffer compare equal without comparing bytes.
    if (mine && theirs) return mine == theirs || *mine == *theirs;
    // Two stored slices are compared as slices; their bytes are not read.
    if (!mine && !theirs) return *storedSlice() == *other.storedSlice();
    const Bytes& owned = mine ? *mine : *theirs;
    const FileSlice& slice = mine ? *other.storedSlice() : *storedSlice();
    // Sizes are compared first, so a slice is read only when its count matches.
    if (static_cast<std::int64_t>(owned.size()) != slice.count()) return false;
    const auto read = readSlice(slice);
    // A slice that cannot be read makes the images unequal.
    return read && *read == owned;
}

IndexedImage::IndexedImage(std::int64_t width, std::int64_t height, Bytes pixels)
    : IndexedImage(width, height, PixelStorage::owned(std::move(pixels))) {}

IndexedImage::IndexedImage(std::int64_t width, std::int64_t height, PixelStorage storage)
    : width_(width), height_(height), storage_(std::move(storage)) {
    precondition(validSize(width, height), "image size must be positive and fit 64 bits");
    // This checks the storage count, which for a stored slice is known without reading.
    precondition(storage_.count() == width * height, "pixel count must be width * height");
}

std::optional<std::span<const std::uint8_t>> IndexedImage::readablePixels(PixelBuffer& buffer) const {
    if (const Bytes* owned = storage_.ownedPixels()) return std::span<const std::uint8_t>(*owned);
    const FileSlice& slice = *storage_.storedSlice();
    // Bytes in memory need no copy: checking every level of a whole WAD would copy it once more.
    if (auto memory = slice.source()->bytesInMemory()) {
        const auto size = static_cast<std::int64_t>(memory->size());
        // Written as offset > size - count so that offset + count cannot overflow.
        if (slice.offset() < 0 || slice.count() < 0 || slice.offset() > size - slice.count()) return std::nullopt;
        // The buffer keeps the file's bytes alive; the returned span is valid only while the
        // caller's buffer is.
        buffer.inMemory = std::move(memory);
        return std::span<const std::uint8_t>(buffer.inMemory->data() + slice.offset(),
                                             static_cast<std::size_t>(slice.count()));
    }
    auto read = readSlice(slice);
    if (!read) return std::nullopt;
    // A read slice lands in the caller's buffer, and the span points into it.
    buffer.read = std::move(*read);
    return std::span<const std::uint8_t>(buffer.read);
}

std::optional<IndexedImage::Bytes> IndexedImage::pixelArray() const {
    if (const Bytes* owned = storage_.ownedPixels()) return *owned;
    return readSlice(*storage_.storedSlice());
}

IndexedImage::Bytes IndexedImage::drawablePixels() const {
    auto pixels = pixelArray();
    // Unreadable stored pixels draw as a zero-filled image of the right size instead of failing.
    return pixels ? std::move(*pixels) : Bytes(static_cast<std::size_t>(pixelCount()), 0);
}

IndexedImage::Bytes* IndexedImage::uniqueOwnedPixels() {
    if (auto* owned = std::get_if<std::shared_ptr<Bytes>>(&storage_.value_)) {
        // Copies share owned bytes; the first one to write takes a copy of its own.
        if (owned->use_count() != 1) *owned = std::make_shared<Bytes>(**owned);
        return owned->get();
    }
    // A stored slice is read once and replaced by owned bytes. If it cannot be read, nullptr is
    // returned and the storage is left as it was.
    auto read = readSlice(*storage_.storedSlice());
    if (!read) return nullptr;
    auto bytes = std::make_shared<Bytes>(std::move(*read));
    Bytes* result = bytes.get();
    storage_.value_ = std::move(bytes);
    return result;
}

IndexedImage IndexedImage::joined(const IndexedImage& beside) const {
    precondition(height_ == beside.height_, "joined images must have equal heights");
    // Unreadable sides join as zeros. For a 2-wide and a 3-wide image, each output row is 2 left
    // pixels then 3 right pixels, giving width 5.
    const Bytes left = drawablePixels();
    const Bytes right = beside.drawablePixels();
    const auto leftWidth = static_cast<std::size_t>(width_);
    const auto rightWidth = static_cast<std::size_t>(beside.width_);
    Bytes pixels;
    pixels.reserve(left.size() + right.size());
    for (std::size_t row = 0; row < static_cast<std::size_t>(height_); ++row) {
        const auto leftRow = left.begin() + static_cast<std::ptrdiff_t>(row * leftWidth);
        const auto rightRow = right.begin() + static_cast<std::ptrdiff_t>(row * rightWidth);
        pixels.insert(pixels.end(), leftRow, leftRow + static_cast<std::ptrdiff_t>(leftWidth));
        pixels.insert(pixels.end(), rightRow, rightRow + static_cast<std::ptrdiff_t>(rightWidth));
    }
    return IndexedImage(width_ + beside.width_, height_, std::move(pixels));
}

IndexedImage IndexedImage::offsetByHalf() const {
    // An empty image is returned as it is, since the modulo below would divide by 0.
    if (width_ == 0 || height_ == 0) return *this;
    const Bytes input = drawablePixels();
    const auto w = static_cast<std::size_t>(width_);
    const auto h = static_cast<std::size_t>(height_);
    Bytes output(input.size());
    for (std::size_t y = 0; y < h; ++y) {
        // Shifts by half in each axis with wraparound. For h = 4, output row 0 reads row 2; for w
        // = 5, column 0 reads column 2.
        const std::size_t from = ((y + h / 2) % h) * w;
        for (std::size_t x = 0; x < w; ++x)
            output[y * w + x] = input[from + (x + w / 2) % w];
    }
    return IndexedImage(width_, height_, std::move(output));
}

bool IndexedImage::operator==(const IndexedImage& other) const {
    return width_ == other.width_ && height_ == other.height_ && storage_ == other.storage_;
}

// Only the size is hashed, which stays consistent with ==, since equal images always have equal
// sizes.
std::size_t IndexedImage::hashValue() const {
    Hasher hasher;
    hasher.combine(width_);
    hasher.combine(height_);
    return hasher.finalize();
}

} // namespace radidu
