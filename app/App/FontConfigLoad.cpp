/*
 * Starts fontconfig's initialisation as startup work on a thread of its own.
 */
#include "App/FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

namespace texelforge {

FontConfigLoad::FontConfigLoad() : StartupWork([] { (void)FcInit(); }) {}

} // namespace texelforge
