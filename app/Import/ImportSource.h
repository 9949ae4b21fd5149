#pragma once
// One input of an image import: a file on disk (with the path of the folder it was found in, relative to
// the folder the user gave, or none for a file given directly), or the bytes of a picture that came without
// a file, with the name it is shown and named under. A value; throws nothing.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <utility>
#include <variant>

namespace texelforge {

struct ImportSource {
    struct File {
        std::filesystem::path url;
        std::optional<QString> folder;
        bool operator==(const File&) const = default;
    };
    struct Data {
        QByteArray bytes;
        QString name;
        bool operator==(const Data&) const = default;
    };
    std::variant<File, Data> value;

    static ImportSource file(std::filesystem::path url, std::optional<QString> folder = std::nullopt) {
        return {File{std::move(url), std::move(folder)}};
    }
    static ImportSource data(QByteArray bytes, QString name) {
        return {Data{std::move(bytes), std::move(name)}};
    }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const ImportSource&) const = default;
};

} // namespace texelforge
