/*
 * Keeps one MissingTexturesView in the pane only while the window's sidebar category is the
 * missing-from-WAD one. categoryChanged builds the view on entry and drops it on exit. The
 * constructor calls it once, so a pane made inside the category starts with a view.
 */
#include "Maps/MissingTexturesPane.h"

#include "Document/DocumentModel.h"
#include "Maps/MissingTexturesView.h"
#include "Views/MainWindow.h"

#include <QBoxLayout>

namespace texelforge {

MissingTexturesPane::MissingTexturesPane(DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("missingTextures"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &DocumentModel::categoryChanged, this, &MissingTexturesPane::categoryChanged);
    categoryChanged();
}

MissingTexturesView* MissingTexturesPane::view() const {
    return view_;
}

OpenDocuments& MissingTexturesPane::openDocuments() {
    // Uses the document window's registry when the pane sits in a MainWindow that has one, and the
    // pane's own otherwise, so the view always gets a registry.
    if (auto* window = qobject_cast<MainWindow*>(this->window()); window && window->openDocuments())
        return *window->openDocuments();
    return own_;
}

void MissingTexturesPane::categoryChanged() {
    const bool inside = model_.category() == SidebarCategory::missingFromWAD;
    // Repeated signals for the same category neither rebuild nor drop the view.
    if (inside == (view_ != nullptr)) return;
    if (!inside) {
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
        return;
    }
    view_ = new MissingTexturesView(model_, openDocuments(), this);
    layout()->addWidget(view_);
}

} // namespace texelforge
