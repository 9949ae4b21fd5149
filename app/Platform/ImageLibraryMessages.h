#pragma once
// What the picture libraries write straight to the error stream ("libpng error: Read Error"): libpng's
// own error function prints there, past Qt's message handler. A command-line program enables the filter;
// while a Filter lives, the error stream goes through a pipe whose reader passes every other line on
// unchanged and keeps the libraries' lines for during(), dropping those nobody asks for. Without enable()
// nothing changes. Main thread for Filter and during(); throws nothing.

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

} // namespace ImageLibraryMessages

} // namespace texelforge
