#pragma once
// The application's two pools of background threads: user-initiated work the user waits for, and utility
// work at low priority that nobody waits for. Results go back to the main thread by queued calls.

#include <QThreadPool>

namespace texelforge {

namespace WorkQueues {

QThreadPool& userInitiated();
QThreadPool& utility();

} // namespace WorkQueues

} // namespace texelforge
