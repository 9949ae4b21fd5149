#pragma once
// The note shown after textures from maps were added: a title, a message, and what to do once the user
// dismisses it. A fresh id per note, so that each note is presented once.

#include "RADIdu/Model/UUID.h"

#include <QString>

#include <functional>

namespace texelforge {

struct MapNote {
    radidu::UUID id;
    QString title;
    QString message;
    // Runs on the main thread when the note is dismissed; does nothing unless the presenter sets it.
    std::function<void()> then = [] {};
};

} // namespace texelforge
