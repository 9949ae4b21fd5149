// Starts Qt Gui and exits: the floor that convert-picture's start-up is measured against.

#include <QGuiApplication>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    return 0;
}
