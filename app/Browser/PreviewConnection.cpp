/*
 * Keeps the installed connection in a function-local static pointer, and falls back to a static
 * do-nothing connection while none is installed. The signal object is allocated once and never
 * deleted, so it outlives statics destroyed at exit.
 */
#include "Browser/PreviewConnection.h"

namespace texelforge {

namespace {
PreviewConnection*& installed() {
    static PreviewConnection* connection = nullptr;
    return connection;
}
} // namespace

void PreviewConnection::toggle(DocumentModel& model) {
    if (isPanelVisible())
        closePanel();
    else
        show(model);
}

PreviewConnection& PreviewConnection::shared() {
    static PreviewConnection none;
    return installed() ? *installed() : none;
}

bool PreviewConnection::isInstalled() {
    return installed() != nullptr;
}

void PreviewConnection::setShared(PreviewConnection* connection) {
    installed() = connection;
    // Listeners are told so that they read state() again from the new connection.
    stateChanged();
}

PreviewConnectionSignals& PreviewConnection::signalSource() {
    static PreviewConnectionSignals* source = new PreviewConnectionSignals;
    return *source;
}

} // namespace texelforge
