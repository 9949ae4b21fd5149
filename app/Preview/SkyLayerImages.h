#pragma once
// A sky prepared for scrolling: its front layer (the clear index already clear) and its back layer as
// images, and the moment on the steady clock they were made, from which their scroll counts. A value;
// throws nothing.

#include <QImage>

#include <chrono>

namespace texelforge {

struct SkyLayerImages {
    QImage front;
    QImage back;
    std::chrono::steady_clock::time_point start;
};

} // namespace texelforge
