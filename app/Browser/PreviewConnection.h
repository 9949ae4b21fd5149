#pragma once
// Where the browsers and the Texture menu reach the preview panel: Space, a double-click and the context
// menu open or close it, and the window a browser sits in tells it when it becomes active or closes, so
// that the panel follows the active document window; the Texture menu reads what the panel shows and
// drives its playback and view switches. Until the panel exists the shared connection does nothing and
// reports no panel; the panel's controller installs itself in its place and calls stateChanged() whenever
// what state() tells changes. Main thread; throws nothing.

#include "Preview/PreviewState.h"

#include <QObject>

class QWidget;

namespace texelforge {

class DocumentModel;

// The signal half of the connection, which is no QObject.
class PreviewConnectionSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // What state() tells changed, or another connection was installed.
    void stateChanged();
};

class PreviewConnection {
public:
    virtual ~PreviewConnection() = default;

    virtual bool isPanelVisible() const { return false; }
    virtual void closePanel() {}
    // Shows the panel for the model's selected texture.
    virtual void show(DocumentModel&) {}
    virtual void documentWindowBecameKey(DocumentModel&, QWidget&) {}
    virtual void documentWindowWillClose(DocumentModel&) {}

    // The Texture menu's reads and commands; each command beeps when the shown texture does not allow it.
    virtual PreviewState state() const { return {}; }
    virtual void togglePlaying() {}
    // Pauses and steps the shown frame by a signed count.
    virtual void stepFrame(int) {}
    virtual void showMipLevel(int) {}
    virtual void toggleTiled() {}
    virtual void toggleOffset() {}
    virtual void toggleFullbrights() {}
    virtual void toggleLight() {}
    // The shown liquid's alpha, or the see-through background of other textures.
    virtual void toggleAlpha() {}
    virtual void toggleSeeThroughBackground() {}

    // Closes a visible panel, else shows it for the model.
    void toggle(DocumentModel& model);

    static PreviewConnection& shared();
    // Not owned; null puts the connection that does nothing back.
    static void setShared(PreviewConnection* connection);
    // Whether a connection other than the one that does nothing is in place.
    static bool isInstalled();
    static PreviewConnectionSignals& signalSource();
    static void stateChanged() { emit signalSource().stateChanged(); }
};

} // namespace texelforge
