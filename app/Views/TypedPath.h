#pragma once
// What a person typed into the name field of a file dialog of Qt's own widgets, read as the dialog reads it:
// relative to the folder shown, "~" for the home folder. Main thread; throws nothing.

#include <QString>

class QFileDialog;

namespace texelforge::TypedPath {

// The text of the name field, as it stands.
QString text(const QFileDialog& dialog);
// That text as one absolute path; empty when nothing is typed or several quoted names are.
QString path(const QFileDialog& dialog);
// Empties the name field, as the dialog does when it opens a folder typed there.
void clear(QFileDialog& dialog);

} // namespace texelforge::TypedPath
