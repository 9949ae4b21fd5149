#pragma once
// Makes the view that shows a window's textures in a layout: the grid or the list. Each view makes its own
// browser actions and follows the model from the start, so a new one shows the model's selection as it is;
// switching layouts means making the other view and dropping the old one (its type-select buffer goes with
// it, the thumbnail cache stays with the model). The view is a drop target of the window (DropScrollView).
// Main thread; throws nothing.

#include "Browser/BrowserLayout.h"

class QWidget;

namespace texelforge {

class DocumentModel;

namespace TextureBrowserFactory {

QWidget* make(DocumentModel& model, BrowserLayout layout, QWidget* parent = nullptr);
// The layout the setting "browserLayout" asks for, the grid when it names none.
BrowserLayout storedLayout();

} // namespace TextureBrowserFactory

} // namespace texelforge
