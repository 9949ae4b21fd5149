#pragma once
// The user-interface fonts the kit draws with, sized in points (1 point = 1 unit of a painter's
// coordinates, see Typesetter): the desktop's general font, its bold form for emphasis, and its fixed-pitch
// font. Throws nothing; needs a running QGuiApplication.

#include <QFont>

namespace texelforgekit {

class SystemFont {
public:
    SystemFont() = delete;

    static QFont regular(qreal points);
    static QFont emphasized(qreal points);
    static QFont monospaced(qreal points);
};

} // namespace texelforgekit
