#pragma once
// What a second launch (and later the actions program) says to the running instance over its socket: one
// JSON object per line, at most 64 KiB, carrying "v":1 and an "op"; each request is answered by one line,
// {"v":1,"ok":true,…} or {"v":1,"ok":false,"error":"…"}. Both ends read what the other sends as outside
// input: parsing throws InstanceProtocol::Error with the text the peer is told.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace texelforge {

namespace InstanceProtocol {

inline constexpr int version = 1;
// Bytes of one line, without its newline.
inline constexpr qsizetype maxLineLength = 64 * 1024;

inline const QString openOp = QStringLiteral("open");
// Whether a file is open in a window, and with unsaved changes: {"open":…,"unsavedChanges":…}.
inline const QString documentStateOp = QStringLiteral("documentState");
// The answer to "documentState": whether the file is open in a window, and with unsaved changes.
inline const QString documentStateOpenKey = QStringLiteral("open");
inline const QString documentStateUnsavedKey = QStringLiteral("unsavedChanges");

// A line that cannot be taken; `message()` is what goes into the error reply.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

// A request line's object, with the version checked and the op read.
struct Request {
    QString op;
    QJsonObject object;
};

// A reply line's object.
struct Reply {
    bool ok = false;
    // The error text of a refusal.
    QString error;
    QJsonObject object;
};

// Gathers a peer's bytes until the first newline, refusing to hold more than one line's worth.
class LineBuffer {
public:
    enum class State { incomplete, complete, tooLong };

    // Takes more bytes; once complete or too long, further bytes are ignored.
    State append(QByteArrayView bytes);
    State state() const { return state_; }
    // The line without its newline (and a carriage return before it), once complete.
    QByteArray line() const { return line_; }
    // How many more bytes are worth reading before the answer is known.
    qsizetype wanted() const;

private:
    QByteArray line_;
    State state_ = State::incomplete;
};

// The object as one compact line with its newline.
QByteArray encode(const QJsonObject& object);

// Throws Error: "not JSON", "not an object", "unsupported version", "no op".
Request parseRequest(QByteArrayView line);
// Throws Error for a line that is not a reply of this version.
Reply parseReply(QByteArrayView line);

// {"v":1,"ok":true} with the handler's own fields.
QJsonObject okReply(const QJsonObject& fields = {});
QJsonObject errorReply(const QString& message);

// {"v":1,"op":"open","paths":[…]}, relative paths made absolute against `workingFolder` (the sender's, as a
// shell would). No paths asks for a new untitled window.
QJsonObject openRequest(const std::vector<std::filesystem::path>& paths,
                        const std::filesystem::path& workingFolder);
// The paths of an open request, normalised. Throws Error unless "paths" is a list of absolute paths.
std::vector<std::filesystem::path> openPaths(const QJsonObject& request);

// {"v":1,"op":"documentState","path":…}; the path must be absolute.
QJsonObject documentStateRequest(const std::filesystem::path& path);
// The path of a document-state request, normalised. Throws Error unless "path" is an absolute path.
std::filesystem::path documentStatePath(const QJsonObject& request);

} // namespace InstanceProtocol

} // namespace texelforge
