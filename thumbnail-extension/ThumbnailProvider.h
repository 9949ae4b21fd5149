#pragma once
// Answers a file manager's request for the icon of a WAD file: reads the file's directory (and later only
// the levels it draws, never the whole file), chooses the game and one or four textures, and hands back a
// reply that draws them into a square under the badge "WAD". Keeps nothing between requests and writes
// nothing. Throws nothing itself: every failure goes to the handler, which is called exactly once.

#include "RADIdu/Binary/FileSource.h"

#include <QPainter>
#include <QSize>
#include <QString>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace texelforge {

class ThumbnailProvider {
public:
    struct Request {
        std::filesystem::path fileURL;
        // The largest size the caller accepts, in points.
        QSize maximumSize;
    };

    struct Reply {
        // A square of the side the request allows.
        QSize contextSize;
        // Draws into the painter's clip box (or its whole device); answers whether it drew. Holds its own
        // copies of what it draws, so it may run later and on another thread.
        std::function<bool(QPainter&)> drawingBlock;
        // The file type's name for the corner of the icon.
        QString extensionBadge;
    };

    // The file holds no texture a thumbnail would show.
    class Failure : public std::exception {
    public:
        enum class Kind { nothingToShow };
        explicit Failure(Kind kind) : kind_(kind) {}
        Kind kind() const { return kind_; }
        const char* what() const noexcept override { return "no texture to show"; }

    private:
        Kind kind_;
    };

    // The reply and no error, or no reply and the error: the file system's error of opening the file,
    // FileError::Kind::unfinished for a file a save left unfinished, the WADError of its directory, or
    // Failure.
    using Handler = std::function<void(std::optional<Reply> reply, std::exception_ptr error)>;

    void provideThumbnail(const Request& request, const Handler& handler) const;
    // The same for a file already opened from the request's path.
    void provideThumbnail(const Request& request, const std::shared_ptr<radidu::FileSource>& source,
                          const Handler& handler) const;
};

} // namespace texelforge
