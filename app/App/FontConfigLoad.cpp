#include "App/FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace texelforge {

FontConfigLoad::FontConfigLoad() {
    try {
        thread_ = std::thread([] { (void)FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration when it first needs it.
    }
}

FontConfigLoad::~FontConfigLoad() {
    wait();
}

void FontConfigLoad::wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace texelforge
