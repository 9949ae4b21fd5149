#pragma once
// The English plural forms of the texts that carry a count ("%n textures"): Qt picks the singular only
// through a translator, so every program that shows such a text installs this one at start, after making
// its application object. Main thread; throws nothing.

namespace texelforge::CountedTexts {

// Installs the forms built into the program on the running application, once; false without an
// application or when the forms cannot be loaded.
bool install();

} // namespace texelforge::CountedTexts
