/*
 * Frames and parses the line protocol. encode writes an object as one compact JSON line.
 * LineBuffer gathers incoming bytes up to the first newline within maxLineLength, and parseRequest
 * and parseReply turn the finished line into a Request or a Reply. Both go through parseObject,
 * which throws Error for non-JSON, for non-objects and for any "v" other than the number 1; that
 * message becomes the error reply. The builders openRequest and documentStateRequest mirror the
 * readers openPaths and documentStatePath, which check again that each path is an absolute string
 * without NUL and normalise it.
 */
#include "Platform/InstanceProtocol.h"

#include "Platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace texelforge::InstanceProtocol {

namespace {

const QString versionKey = QStringLiteral("v");
const QString opKey = QStringLiteral("op");
const QString okKey = QStringLiteral("ok");
const QString errorKey = QStringLiteral("error");
const QString pathsKey = QStringLiteral("paths");

QJsonObject parseObject(QByteArrayView line) {
    QJsonParseError parseError{};
    const auto document = QJsonDocument::fromJson(line.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) throw Error(QStringLiteral("not JSON"));
    if (!document.isObject()) throw Error(QStringLiteral("not an object"));
    auto object = document.object();
    // Exactly the number 1: "1", 1.5 and true are other things.
    const auto v = object.value(versionKey);
    // JSON numbers are read as doubles, so 1 and 1.0 both pass.
    if (!v.isDouble() || v.toDouble() != version) throw Error(QStringLiteral("unsupported version"));
    return object;
}

} // namespace

Error::Error(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}

LineBuffer::State LineBuffer::append(QByteArrayView bytes) {
    if (state_ != State::incomplete) return state_;
    // Only bytes before the first newline are kept; whatever follows it in the same chunk is
    // dropped.
    const auto newline = bytes.indexOf('\n');
    const auto take = newline < 0 ? bytes.size() : newline;
    // A full line may still be followed by a carriage return.
    if (line_.size() + take > maxLineLength + 1) {
        // Clearing releases the partial line at once, so line() of a tooLong buffer is empty.
        line_.clear();
        return state_ = State::tooLong;
    }
    line_.append(bytes.first(take));
    if (newline < 0) return state_;
    // 65536 bytes, then "\r\n", pass the first check at 65537, lose the "\r" here and complete.
    // 65537 bytes without a "\r" stay at 65537 and become tooLong.
    if (line_.endsWith('\r')) line_.chop(1);
    if (line_.size() > maxLineLength) {
        line_.clear();
        return state_ = State::tooLong;
    }
    return state_ = State::complete;
}

qsizetype LineBuffer::wanted() const {
    // Up to a full line with its carriage return and newline: past that, the line is known to be too long.
    return state_ == State::incomplete ? maxLineLength + 2 - line_.size() : 0;
}

QByteArray encode(const QJsonObject& object) {
    // Compact JSON escapes control characters inside strings, so the appended newline is the only
    // one in the line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

Request parseRequest(QByteArrayView line) {
    auto object = parseObject(line);
    const auto op = object.value(opKey);
    // An empty op is refused just like a missing one.
    if (!op.isString() || op.toString().isEmpty()) throw Error(QStringLiteral("no op"));
    return {op.toString(), std::move(object)};
}

Reply parseReply(QByteArrayView line) {
    auto object = parseObject(line);
    const auto ok = object.value(okKey);
    if (!ok.isBool()) throw Error(QStringLiteral("not a reply"));
    Reply reply;
    reply.ok = ok.toBool();
    // When "error" is missing or not a string, toString gives an empty text, so a refusal may
    // carry no message.
    if (!reply.ok) reply.error = object.value(errorKey).toString();
    reply.object = std::move(object);
    return reply;
}

QJsonObject okReply(const QJsonObject& fields) {
    auto object = fields;
    // insert overwrites any "v" or "ok" in the handler's fields, so those fields cannot replace
    // the protocol's own values.
    object.insert(versionKey, version);
    object.insert(okKey, true);
    return object;
}

QJsonObject errorReply(const QString& message) {
    return {{versionKey, version}, {okKey, false}, {errorKey, message}};
}

QJsonObject openRequest(const std::vector<std::filesystem::path>& paths,
                        const std::filesystem::path& workingFolder) {
    QJsonArray list;
    for (const auto& path : paths) {
        // lexically_normal resolves "." and ".." as text and never follows links. With
        // workingFolder "/home/u/pics", "../a.png" becomes "/home/u/a.png".
        const auto absolute = path.is_absolute() ? path : workingFolder / path;
        list.append(Text::fromPath(absolute.lexically_normal()));
    }
    return {{versionKey, version}, {opKey, openOp}, {pathsKey, list}};
}

std::vector<std::filesystem::path> openPaths(const QJsonObject& request) {
    const auto value = request.value(pathsKey);
    if (!value.isArray()) throw Error(QStringLiteral("paths must be a list"));
    std::vector<std::filesystem::path> paths;
    // One bad item rejects the whole request; no partial list is returned.
    for (const auto& item : value.toArray()) {
        // A NUL would cut the name short where the system reads it: another file than the one named.
        if (!item.isString() || item.toString().contains(QChar(u'\0')))
            throw Error(QStringLiteral("paths must be absolute file paths"));
        const auto path = Text::toPath(item.toString());
        if (!path.is_absolute()) throw Error(QStringLiteral("paths must be absolute file paths"));
        paths.push_back(path.lexically_normal());
    }
    return paths;
}

QJsonObject documentStateRequest(const std::filesystem::path& path) {
    return {{versionKey, version}, {opKey, documentStateOp}, {QStringLiteral("path"), Text::fromPath(path)}};
}

std::filesystem::path documentStatePath(const QJsonObject& request) {
    const auto value = request.value(QStringLiteral("path"));
    // The same rules as each item of openPaths: a string with no NUL that names an absolute path.
    if (!value.isString() || value.toString().contains(QChar(u'\0')))
        throw Error(QStringLiteral("path must be an absolute file path"));
    const auto path = Text::toPath(value.toString());
    if (!path.is_absolute()) throw Error(QStringLiteral("path must be an absolute file path"));
    return path.lexically_normal();
}

} // namespace texelforge::InstanceProtocol
