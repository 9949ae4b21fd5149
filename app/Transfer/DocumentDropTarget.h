#pragma once
// Makes content of a document window a drop area of that window: used by the empty state of a WAD without
// textures, which draws its own highlight from what it is told. Main thread; throws nothing.

#include <functional>

class QWidget;

namespace texelforge {

class DocumentModel;
class DropTargetView;

namespace DocumentDropTarget {

// A drop area around `content` (which it takes as its child) for the model's window; `isTargeted` learns
// whenever the content is to show or hide its highlight.
DropTargetView* make(DocumentModel& model, QWidget* content, std::function<void(bool)> isTargeted,
                     QWidget* parent = nullptr);

} // namespace DocumentDropTarget

} // namespace texelforge
