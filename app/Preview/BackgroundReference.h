#pragma once
// The name of a background texture behind the preview: its name as stored, and for a texture of another
// WAD file that file's absolute path and a bookmark to find it again after a move. Equal when the names
// are equal ignoring case and the paths are both absent or equal character for character; the bookmark
// never counts. Stored as a JSON object {"name", "path", "bookmark" (Base64)}. A value; throws nothing.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace texelforge {

struct BackgroundReference {
    QString name;
    // Absent for a texture of the WAD the preview shows.
    std::optional<QString> path;
    std::optional<QByteArray> bookmark;

    bool operator==(const BackgroundReference& other) const;
    std::size_t hashValue() const;

    QJsonObject toJSON() const;
    // None unless the value is an object with a string "name"; a "path" or "bookmark" of another type is
    // left out.
    static std::optional<BackgroundReference> fromJSON(const QJsonValue& value);
};

} // namespace texelforge

template <> struct std::hash<texelforge::BackgroundReference> {
    std::size_t operator()(const texelforge::BackgroundReference& reference) const noexcept {
        return reference.hashValue();
    }
};
