#include "Maps/MapCommandTitles.h"

#include <QCoreApplication>

namespace texelforge::MapCommandTitles {

QString stopComparing(std::size_t count) {
    if (count == 1)
        //: Command disconnecting the one connected map
        return QCoreApplication::translate("texelforge::MapCommandTitles", "Stop Comparing with the Map");
    //: Command disconnecting every connected map
    return QCoreApplication::translate("texelforge::MapCommandTitles", "Stop Comparing with All Maps");
}

QString nothingMissing(std::size_t count) {
    if (count == 1) return QCoreApplication::translate("texelforge::MapCommandTitles", "Every texture the map uses is in this WAD.");
    return QCoreApplication::translate("texelforge::MapCommandTitles", "Every texture the maps use is in this WAD.");
}

QString listedWADs(std::size_t count) {
    if (count == 1)
        //: Missing: header of the WADs the map's wad key names
        return QCoreApplication::translate("texelforge::MapCommandTitles", "WADs the Map Lists");
    //: Missing: header of the WADs the maps' wad keys name
    return QCoreApplication::translate("texelforge::MapCommandTitles", "WADs the Maps List");
}

} // namespace texelforge::MapCommandTitles
