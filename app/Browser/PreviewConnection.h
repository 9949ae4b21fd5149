#pragma once
// Where the browsers reach the preview panel: Space, a double-click and the context menu open or close
// it, and the window a browser sits in tells it when it becomes active or closes, so that the panel
// follows the active document window. Until the panel exists the shared connection does nothing and
// reports no panel; the panel's controller installs itself in its place. Main thread; throws nothing.

class QWidget;

namespace texelforge {

class DocumentModel;

class PreviewConnection {
public:
    virtual ~PreviewConnection() = default;

    virtual bool isPanelVisible() const { return false; }
    virtual void closePanel() {}
    // Shows the panel for the model's selected texture.
    virtual void show(DocumentModel&) {}
    virtual void documentWindowBecameKey(DocumentModel&, QWidget&) {}
    virtual void documentWindowWillClose(DocumentModel&) {}

    // Closes a visible panel, else shows it for the model.
    void toggle(DocumentModel& model);

    static PreviewConnection& shared();
    // Not owned; null puts the connection that does nothing back.
    static void setShared(PreviewConnection* connection);
};

} // namespace texelforge
