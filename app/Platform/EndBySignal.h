#pragma once
// Ends the process as `signal` would have ended it, for the shell's sake: its default disposition is put back
// and the signal let through first, whatever the program or its launcher had set. Never returns.

namespace texelforge {

[[noreturn]] void endBySignal(int signal);

} // namespace texelforge
