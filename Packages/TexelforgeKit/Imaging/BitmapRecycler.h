#pragma once
// Pixel memory for images made again and again at a few sizes, as the browsers' thumbnails are: the memory
// of an image that goes is kept for the next image of the same byte count instead of going back to the
// system, whose fresh pages a thread would fault in and clear one by one. At most `keptBytes` that no
// image uses are kept; images outlive the recycler safely. Any thread; throws nothing.

#include <QImage>

#include <cstdint>
#include <memory>

namespace texelforgekit {

class BitmapRecycler {
public:
    explicit BitmapRecycler(std::int64_t keptBytes);
    ~BitmapRecycler();
    BitmapRecycler(const BitmapRecycler&) = delete;
    BitmapRecycler& operator=(const BitmapRecycler&) = delete;

    // An image of width × height in `format` whose pixels are not set yet; a null image when a side is
    // below 1 or memory runs out.
    QImage image(int width, int height, QImage::Format format);

    // The bytes kept for the next images.
    std::int64_t keptBytes() const;

private:
    struct Store;
    struct Return;
    std::shared_ptr<Store> store_;
};

} // namespace texelforgekit
