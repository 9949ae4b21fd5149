/*
 * Sends alerts through a replaceable handler, held in one function-local static so that tests can
 * swap it before first use.
 */
#include "Platform/SystemBeep.h"

#include <QApplication>

#include <utility>

namespace texelforge::SystemBeep {

namespace {
Handler& handler() {
    static Handler instance;
    return instance;
}
} // namespace

void play() {
    if (handler())
        handler()();
    else
        QApplication::beep();
}

Handler setHandlerForTesting(Handler replacement) {
    return std::exchange(handler(), std::move(replacement));
}

} // namespace texelforge::SystemBeep
