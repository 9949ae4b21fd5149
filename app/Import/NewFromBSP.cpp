/*
 * Reads the chosen map files on the user-initiated pool. Once the read finishes, back in the
 * controller's context, it either opens a new document holding the textures or passes the
 * resulting note to alert.
 */
#include "Import/NewFromBSP.h"

#include "Import/MapImport.h"
#include "Support/Continuation.h"
#include "Support/WorkQueues.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace texelforge::NewFromBSP {

void run(std::vector<std::filesystem::path> maps, DocumentController& controller,
         std::function<void(MapNote)> alert) {
    // The paths are moved into the task, so the worker owns its own copy.
    auto read = QtConcurrent::run(&WorkQueues::userInitiated(),
                                  [maps = std::move(maps)] { return MapImport::read(maps); });
    Continuation::whenFinished(read, &controller,
                               [controller = QPointer<DocumentController>(&controller),
                                alert = std::move(alert)](const QFuture<MapImport>& done) {
                                   // The QPointer catches a controller destroyed mid-read, and a
                                   // future with no result ends quietly.
                                   if (!controller || done.resultCount() == 0) return;
                                   MapImport import = done.result();
                                   // Any kept texture opens a document carrying the whole import,
                                   // notes included, and alert is not called.
                                   if (!import.textures.empty()) {
                                       controller->newDocument(WADDocument::InitialContent{
                                           WADDocument::InitialContent::Maps{std::move(import)}});
                                       return;
                                   }
                                   // With no textures, a note exists only when there were failures
                                   // or notes.
                                   if (auto note = import.note(0); note && alert) alert(std::move(*note));
                               });
}

} // namespace texelforge::NewFromBSP
