#pragma once
// What a drop into a WAD window means, and carrying it out. In order of preference: textures dragged from
// another window's browser (taken from the view they come from), texture records, picture files and
// folders, then raw picture data. Textures are inserted converted to the window's game as one undoable
// step; the rest goes to the import. Only local files count; remote URLs are ignored. Main thread;
// throws nothing.

#include <QString>
#include <QStringList>

class QMimeData;
class QObject;

namespace texelforge {

class DocumentModel;

class DropReader {
public:
    DropReader() = delete;

    // The types the drop targets take: the texture record, "text/uri-list", "image/png", "image/tiff".
    static const QStringList& acceptedTypes();

    // Whether handle() would take a drop of this data. The record type is asked for by format first, so a
    // drag of textures out of a browser is answered without its files being written.
    static bool canAccept(const QMimeData* data);

    // Carries out the drop of `data` into the window of `model`; `source` is the drag's source object
    // (QDropEvent::source(): a browser view for drags inside the application, else null). True when the
    // drop was taken. A drag of the window's own textures is refused.
    static bool handle(const QMimeData* data, const QObject* source, DocumentModel& model);

    // The undo name of dropped textures.
    static QString actionName(int count);
};

} // namespace texelforge
