#include "Support/WorkQueues.h"

#include <QThread>

namespace texelforge::WorkQueues {

namespace {

// A pool that lives as long as the process: work may still run on it as the program ends.
QThreadPool* makePool(const QString& name, QThread::Priority priority = QThread::InheritPriority) {
    auto* made = new QThreadPool;
    made->setObjectName(name);
    made->setThreadPriority(priority);
    return made;
}

} // namespace

QThreadPool& userInitiated() {
    static QThreadPool* const pool = makePool(QStringLiteral("org.texelforge.userInitiated"));
    return *pool;
}

QThreadPool& utility() {
    static QThreadPool* const pool = makePool(QStringLiteral("org.texelforge.utility"), QThread::LowPriority);
    return *pool;
}

QThreadPool& writes() {
    static QThreadPool* const pool = makePool(QStringLiteral("org.texelforge.writes"));
    return *pool;
}

} // namespace texelforge::WorkQueues
