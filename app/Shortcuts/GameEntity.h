#pragma once
// One game as the actions name it: the profile's identifier and its plain name ("quake", "Quake"). What
// "make --game" takes and "games" lists. A value; throws nothing.

#include <QCoreApplication>
#include <QString>

namespace texelforge {

struct GameEntity {
    Q_DECLARE_TR_FUNCTIONS(GameEntity)

public:
    QString id;
    QString name;

    static QString typeDisplayName();
    // Shown with its name as title, without subtitle.
    const QString& title() const { return name; }

    bool operator==(const GameEntity&) const = default;
};

} // namespace texelforge
