// A bare Qt window, shown until it has been painted: the floor the application's launch is measured
// against (benchmarks/AppLaunchBench.cpp).

#include "FirstPaintExit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstPaintExit exit;
    application.installEventFilter(&exit);
    QMainWindow window;
    window.resize(1240, 820);
    window.show();
    return QApplication::exec();
}
