/*
 * Builds the grid or list view for a model according to its layout, attaches a drop handler to the
 * new view, and reads the stored layout setting.
 */
#include "Browser/TextureBrowserFactory.h"

#include "Grid/TextureGridView.h"
#include "List/TextureListView.h"
#include "Support/AppSettings.h"
#include "Transfer/DropScrollView.h"

namespace texelforge::TextureBrowserFactory {

QWidget* make(DocumentModel& model, BrowserLayout layout, QWidget* parent) {
    QAbstractScrollArea* view = nullptr;
    // Any layout other than list gets the grid.
    if (layout == BrowserLayout::list)
        view = new TextureListView(model, parent);
    else
        view = new TextureGridView(model, parent);
    // Drops into the window land on its browser.
    new DropScrollView(*view, &model);
    return view;
}

BrowserLayout storedLayout() {
    return BrowserLayout::fromRawValue(AppSettings::browserLayout()).value_or(BrowserLayout::grid);
}

} // namespace texelforge::TextureBrowserFactory
