#pragma once
// The graphical session the windows need. Without one (a plain terminal, ssh without a forwarded display)
// the program says so on the error stream and ends with status 1, instead of Qt's abort with its advice to
// reinstall: told before the platform starts when there is plainly no display, and otherwise by watching
// the platform's start, which fails when a named display isn't there or no platform can be loaded. Made
// in main before the QApplication, on the main thread; throws nothing.

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

namespace texelforge {

class GraphicalSession {
    Q_DECLARE_TR_FUNCTIONS(GraphicalSession)

public:
    // Watches the platform's start from now on: a start that fails ends the program as missing() does.
    // What Qt says meanwhile is held back, and passed on once the platform has started.
    GraphicalSession();
    // The platform has started: what was held back is passed on, and watching ends.
    void started();
    ~GraphicalSession();
    GraphicalSession(const GraphicalSession&) = delete;
    GraphicalSession& operator=(const GraphicalSession&) = delete;

    // Whether no display can be reached, told from the environment and `argv` alone: no X11 or Wayland
    // display named, no Wayland compositor at its usual place, and only display servers' platforms asked
    // for (by -platform or QT_QPA_PLATFORM; none asked for is the default, a display server's).
    static bool plainlyMissing(int argc, char** argv);
    // Says on the error stream that the program needs a graphical session; the exit status for it.
    static int missing();

    // What it says.
    static QString missingText();

private:
    QtMessageHandler previous_;
    bool watching_ = true;
};

} // namespace texelforge
