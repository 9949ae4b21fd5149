#include "Browser/TextureBrowserFactory.h"

#include "App/AppSettings.h"
#include "Grid/TextureGridView.h"
#include "List/TextureListView.h"

namespace texelforge::TextureBrowserFactory {

QWidget* make(DocumentModel& model, BrowserLayout layout, QWidget* parent) {
    if (layout == BrowserLayout::list) return new TextureListView(model, parent);
    return new TextureGridView(model, parent);
}

BrowserLayout storedLayout() {
    return BrowserLayout::fromRawValue(AppSettings::browserLayout()).value_or(BrowserLayout::grid);
}

} // namespace texelforge::TextureBrowserFactory
