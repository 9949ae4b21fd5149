#include "Support/WorkQueues.h"

#include <QThread>

namespace texelforge::WorkQueues {

QThreadPool& userInitiated() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("org.texelforge.userInitiated"));
        return made;
    }();
    return *pool;
}

QThreadPool& utility() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("org.texelforge.utility"));
        made->setThreadPriority(QThread::LowPriority);
        return made;
    }();
    return *pool;
}

} // namespace texelforge::WorkQueues
