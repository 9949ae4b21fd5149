/*
 * sound() calls the installed hook when one is set, otherwise Qt's beep.
 */
#include "Style/Beep.h"

#include <QApplication>

#include <utility>

namespace texelforge::Beep {

namespace {

std::function<void()>& hook() {
    // A function-local static, empty until setHook() is called.
    static std::function<void()> installed;
    return installed;
}

} // namespace

void sound() {
    if (hook())
        hook()();
    else
        QApplication::beep();
}

void setHook(std::function<void()> replacement) {
    hook() = std::move(replacement);
}

} // namespace texelforge::Beep
