#pragma once
// The system's alert sound, for a key or command that does not apply. Tests put a handler of their own in
// its place: the offscreen platform plays nothing. Main thread; throws nothing.

#include <functional>

namespace texelforge::SystemBeep {

using Handler = std::function<void()>;

void play();

// Replaces what play() does (an empty handler restores the system's beep); returns the handler before.
Handler setHandlerForTesting(Handler handler);

} // namespace texelforge::SystemBeep
