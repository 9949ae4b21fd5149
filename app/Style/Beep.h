#pragma once
// The desktop's alert sound for an action the program refuses. Tests put a hook in its place to count the
// beeps instead of hearing them. Main thread only; throws nothing.

#include <functional>

namespace texelforge::Beep {

void sound();

// While set, sound() calls the hook instead of beeping; an empty hook restores the sound.
void setHook(std::function<void()> hook);

} // namespace texelforge::Beep
