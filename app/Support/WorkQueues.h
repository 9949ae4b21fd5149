#pragma once
// The application's pools of background threads: user-initiated work the user waits for, utility work at
// low priority that nobody waits for, and the writes of users' files. Results go back to the main thread by
// queued calls.

#include <QThreadPool>

namespace texelforge {

namespace WorkQueues {

QThreadPool& userInitiated();
QThreadPool& utility();
// Saves and the other writes of users' files, apart from the pools that read them: a write that waits for
// another program's lock of its file holds up no open or read. A write that waits gives its place to the
// next one meanwhile (QThreadPool::releaseThread), so that the writes of other files go on.
QThreadPool& writes();

} // namespace WorkQueues

} // namespace texelforge
