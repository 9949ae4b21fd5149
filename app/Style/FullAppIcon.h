#pragma once
// The rest of the application's icon after the start, which sets only the one size a window shows first
// (AppIcon::firstIcon): once the event loop runs, the theme's icon, or the built-in pictures read off the
// main thread, becomes every window's icon. Main thread; throws nothing.

namespace texelforge::FullAppIcon {

void installLater();

} // namespace texelforge::FullAppIcon
