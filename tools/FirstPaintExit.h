#pragma once
// Ends the process once the first main window has been painted whole: the end of a launch as a person sees
// it. Installed on the application by the launch probes that the launch benchmark starts. Where the
// environment names a descriptor in FIRST_PAINT_FD, one byte goes there the moment the window is painted,
// so that the benchmark's clock stops then and not once the process has been taken down.

#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

class FirstPaintExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            painted_ = true;
            // The window paints before its children in one pass; the timer fires once the pass is done.
            QTimer::singleShot(0, [] {
                if (const char* descriptor = std::getenv("FIRST_PAINT_FD")) {
                    const char painted = 'p';
                    (void)!::write(std::atoi(descriptor), &painted, 1);
                }
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    bool painted_ = false;
};
