#pragma once
// One texture as "list" reports it: name, size of the first level, the kind's title and what needs
// attention. A value; throws nothing.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace texelforge {

struct TextureEntity {
    Q_DECLARE_TR_FUNCTIONS(TextureEntity)

public:
    QString name;
    std::int64_t width = 0;
    std::int64_t height = 0;
    QString kind;
    QStringList problems;

    static QString typeDisplayName();
    // The properties' display titles.
    static QString nameTitle();
    static QString widthTitle();
    static QString heightTitle();
    static QString kindTitle();
    static QString problemsTitle();

    const QString& title() const { return name; }
    // "64 × 32 · Liquid".
    QString subtitle() const;

    bool operator==(const TextureEntity&) const = default;
};

} // namespace texelforge
