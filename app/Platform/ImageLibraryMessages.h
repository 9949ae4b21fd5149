#pragma once
// What the picture libraries say of a picture: libpng's own error function writes straight to the error
// stream ("libpng error: Read Error"), past Qt's message handler; Qt's readers and its colour profiles
// speak through that handler ("qt.gui.icc: …", Qt's allocation limit). A command-line program enables the
// filter: from then on Qt's picture messages never reach the error stream, and while a Filter lives, the
// error stream goes through a pipe whose reader passes every other line on unchanged. The libraries' lines
// are kept for during(), and those nobody asks for are dropped. Without enable() nothing changes. Main
// thread for enable(), Filter and during(); throws nothing.

#include <QStringList>

#include <functional>

namespace texelforge {

namespace ImageLibraryMessages {

// For the command-line program, once at start.
void enable();

// The error stream filtered while it lives (when enabled, and not filtered already).
class Filter {
public:
    Filter();
    ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

private:
    bool installed_ = false;
};

// Runs `work` and returns the picture libraries' lines written meanwhile, without their newlines. Nothing
// else may decode pictures at the same time. Empty while no Filter lives.
QStringList during(const std::function<void()>& work);

// Whether a line of the error stream is a picture library's.
bool isLibraryLine(const QByteArray& line);

// What the lines during() gave say of a picture that could not be read.
enum class Complaint {
    // Nothing: the picture's kind is not known, or its reader is silent.
    none,
    // Its data is broken.
    damaged,
    // It has more pixels than a reader will take.
    tooLarge,
};
Complaint complaint(const QStringList& lines);

} // namespace ImageLibraryMessages

} // namespace texelforge
