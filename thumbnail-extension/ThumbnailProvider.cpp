/*
 * Turns a request into a reply in two steps: open the file, then read its directory with the
 * standard format registry, pick a game profile and the lumps to draw, and bind them to a renderer
 * inside the reply's drawing block. Every exception from any step, opening included, is caught and
 * passed to the handler with no reply, so the handler runs once and the caller never sees a throw.
 */
#include "ThumbnailProvider.h"

#include "Platform/UnfinishedFile.h"
#include "TexelforgeKit/Games/GameTag.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"
#include "TexelforgeKit/Thumbnails/ThumbnailRenderer.h"
#include "TexelforgeKit/Thumbnails/ThumbnailSelection.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <algorithm>
#include <utility>

namespace texelforge {

using texelforgekit::ThumbnailRenderer;

void ThumbnailProvider::provideThumbnail(const Request& request, const Handler& handler) const {
    std::shared_ptr<radidu::FileSource> source;
    try {
        // Stands in for mapping the file: nothing is read until it is asked for.
        source = radidu::FileSource::open(request.fileURL);
    } catch (...) {
        // A failed open never reaches the second overload; the handler gets the open's own
        // exception.
        handler(std::nullopt, std::current_exception());
        return;
    }
    provideThumbnail(request, source, handler);
}

void ThumbnailProvider::provideThumbnail(const Request& request,
                                         const std::shared_ptr<radidu::FileSource>& source,
                                         const Handler& handler) const {
    std::optional<Reply> reply;
    try {
        // An unknownFormat error first checks the file's start for the unfinished-save mark, which
        // may throw its own error in place of the WADError. The read length is the smaller of the
        // file size and the mark size, so a file shorter than the mark is read whole and never
        // past its end. Every other WADError, and an unknownFormat one whose check passes, is
        // rethrown unchanged.
        const auto directory = [&] {
            try {
                return radidu::FormatRegistry::standard().readDirectory(source);
            } catch (const radidu::WADError& error) {
                // A file that a save left unfinished says so, never that it is no WAD.
                if (error.kind() == radidu::WADError::Kind::unknownFormat)
                    UnfinishedFile::check(
                        source->read(0, std::min<std::int64_t>(source->count(), UnfinishedFile::mark.size()),
                                     source->fileName()),
                        request.fileURL);
                throw;
            }
        }();
        const auto& games = radidu::GameProfileRegistry::standard();
        const auto profile = texelforgekit::GameTag::profile(request.fileURL, directory.gameProfileID,
                                                             directory.formatID, games);
        auto lumps = texelforgekit::ThumbnailSelection::lumps(directory, *profile);
        // An empty selection is an error, not an empty picture.
        if (lumps.empty()) throw Failure(Failure::Kind::nothingToShow);

        // The square takes the shorter side: a 256 × 128 request gives a 128 × 128 reply.
        const int side = std::min(request.maximumSize.width(), request.maximumSize.height());
        const ThumbnailRenderer renderer(
            texelforgekit::TextureRendering(profile, 1.0, std::nullopt, request.fileURL.filename().string()));
        reply = Reply{QSize(side, side),
                      [renderer, lumps = std::move(lumps)](QPainter& painter) {
                          renderer.draw(lumps, painter);
                          return true;
                      },
                      QStringLiteral("WAD")};
    } catch (...) {
        // Errors from the directory, the profile, the selection or the renderer all end here with
        // no reply.
        handler(std::nullopt, std::current_exception());
        return;
    }
    // Reached only when nothing threw, so `reply` is always set here.
    handler(std::move(reply), nullptr);
}

} // namespace texelforge
