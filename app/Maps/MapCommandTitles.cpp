#include "Maps/MapCommandTitles.h"

#include <QCoreApplication>

namespace texelforge::MapCommandTitles {

QString stopComparing(std::size_t connectedMaps) {
    if (connectedMaps == 1)
        //: Command disconnecting the one connected map
        return QCoreApplication::translate("texelforge::MapCommandTitles", "Stop Comparing with the Map");
    //: Command disconnecting every connected map
    return QCoreApplication::translate("texelforge::MapCommandTitles", "Stop Comparing with All Maps");
}

} // namespace texelforge::MapCommandTitles
