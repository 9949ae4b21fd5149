#pragma once
// The picture a preview's header and card show for a WAD without a texture fit for an icon: the icon
// theme's icon of the WAD's MIME type, else its generic icon, else the application's own icon, else the
// style's picture of a file. Looked up only when needed (the MIME database is slow to load). Main thread;
// throws nothing.

#include <QImage>

#include <optional>

namespace texelforge::FallbackIcon {

// A square of `side` points at `scale` pixels per point; none when the desktop has no such icon.
std::optional<QImage> image(qreal side, qreal scale);

} // namespace texelforge::FallbackIcon
