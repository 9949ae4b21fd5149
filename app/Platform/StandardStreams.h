#pragma once
// A program started with a standard stream closed (`2>&-`) would give that number to the next file it
// opens, a user's WAD or a file of the state folder, and write its messages into it. Each closed one gets
// a descriptor of /dev/null open for reading instead: reads end at once, writes fail, as on the closed
// stream, and what was to be said is known to be unsaid. Call first thing in main(). Throws nothing.

namespace texelforge {

namespace StandardStreams {

void holdClosedOnes();

} // namespace StandardStreams

} // namespace texelforge
