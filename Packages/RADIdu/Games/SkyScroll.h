#pragma once
// How a game's skies move: a front layer drifting over a back layer, both halves of one sky texture, and
// the pictures of that motion made from palette indices. Throws nothing; unreadable pixels count as index 0.

#include "RADIdu/Model/IndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace radidu {

struct SkyScroll {
    // How far the back layer moves per second, as a fraction of its size.
    double backSpeed;
    // The same for the front layer.
    double frontSpeed;
    // The palette index through which the front layer shows the back layer.
    std::uint8_t frontTransparentIndex;

    struct Layers {
        IndexedImage front;
        IndexedImage back;
    };
    struct Offsets {
        double front;
        double back;
    };

    // The left half of the sky is the front layer, the right half the back layer; an image narrower than 4
    // gives one column to each (its only column to both when it is 1 wide, none when it is empty).
    static Layers layers(const IndexedImage& image);

    // How far each layer has moved at `time`, as a fraction in [0, 1) of its size; 0 for a time that is
    // not a finite number.
    Offsets offsets(double time) const;

    // The sky at `time`: both layers moved diagonally and the front drawn over the back, each texel
    // enlarged to scale x scale pixels. Empty layers or a scale below 1 give the front layer unchanged.
    // Precondition: the result's size fits 64 bits.
    IndexedImage composite(const IndexedImage& image, double time, std::int64_t scale) const;

    bool operator==(const SkyScroll&) const = default;
    std::size_t hashValue() const;
};

} // namespace radidu

template <> struct std::hash<radidu::SkyScroll> {
    std::size_t operator()(const radidu::SkyScroll& scroll) const { return scroll.hashValue(); }
};
