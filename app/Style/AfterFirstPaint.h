#pragma once
// Work that waits until a window has been painted: what the start shows comes first. The first widget
// painted is the first window's, in the pass that paints the whole window; the work runs on this thread once
// that pass is over, not beside it. Main thread, after the application object exists; throws nothing.

#include <functional>

namespace texelforge {

void afterFirstPaint(std::function<void()> work);

} // namespace texelforge
