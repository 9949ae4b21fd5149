#pragma once
// A window's visible browser (the grid or the list) as its browser actions reach it back. Main thread;
// throws nothing.

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <vector>

class QWidget;

namespace texelforge {

class TextureBrowser {
public:
    virtual ~TextureBrowser() = default;

    // The view that shows the textures and takes their keys; null while there is none.
    virtual QWidget* browserView() = 0;
    // The textures in the order shown.
    virtual const std::vector<radidu::Lump>& displayedLumps() const = 0;
    // Makes the texture the model's only selection and the view's, and scrolls to it.
    virtual void select(const radidu::UUID& id) = 0;
    // Scrolls the texture into view, leaving the selection as it is; nothing for one not shown. A selected
    // one becomes where the keyboard's next move starts.
    virtual void reveal(const radidu::UUID& id) = 0;
};

} // namespace texelforge
