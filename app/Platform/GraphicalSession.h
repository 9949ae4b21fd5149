#pragma once
// The graphical session a program's windows need. Without one (a plain terminal, ssh without a forwarded
// display) the program says so in a line of its own on the error stream and ends with a status of its own,
// instead of Qt's abort with its advice to reinstall: told before the platform starts when there is plainly
// no display, and otherwise by watching the platform's start, which fails when a named display isn't there
// or no platform can be loaded. A platform that fails while its display can be reached (a platform that
// doesn't exist, a library it lacks) fails for another reason: then what Qt said is passed on instead, with a
// line of the program's own after it, and the program ends with the same status. A platform that starts
// without a screen (linuxfb without its framebuffer) is told as one without a display, after what Qt said of
// it. Made before the QApplication, on the main thread; throws nothing.

#include <QByteArray>

namespace texelforge {

class GraphicalSession {
public:
    // Watches the platform's start from now on, for the command line `argc`, `argv` (none: the environment
    // alone): a start that fails writes `missing` (a whole line) on the error stream when every platform
    // asked for needs a display server and none of their displays answers (the X server's socket named by
    // -display or DISPLAY, the Wayland compositor's named by WAYLAND_DISPLAY, else its usual one; a display
    // of another host, or one passed by WAYLAND_SOCKET, counts as answering), else what Qt said and then
    // `failed` (a whole line); then it ends the program with `status`. What Qt says meanwhile is held back,
    // and passed on once the platform has started.
    GraphicalSession(int argc, char** argv, QByteArray missing, QByteArray failed, int status);
    // The platform has started: what was held back is passed on, and watching ends. When it has no screen,
    // `missing` follows, and the program ends with `status`.
    void started();
    ~GraphicalSession();
    GraphicalSession(const GraphicalSession&) = delete;
    GraphicalSession& operator=(const GraphicalSession&) = delete;

    // Whether no display can be reached, told from the environment and `argv` alone: no X11 or Wayland
    // display named, no Wayland compositor at its usual place, and only display servers' platforms asked
    // for (by -platform or QT_QPA_PLATFORM; none asked for is the default, a display server's).
    static bool plainlyMissing(int argc, char** argv);

    // Writes the bytes on the error stream, whole, with nothing but write(2): also where Qt is about to end
    // the process.
    static void say(const QByteArray& line);

private:
    QtMessageHandler previous_;
    bool watching_ = true;
};

} // namespace texelforge
