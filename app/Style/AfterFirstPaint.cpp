/*
 * Runs work once the first widget has been painted. An event filter on the whole application
 * watches for the first Paint event sent to a widget. It then removes itself, queues the work on a
 * zero-delay timer and deletes itself later.
 */
#include "Style/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace texelforge {

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(std::function<void()> work, QObject* parent) : QObject(parent), work_(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qApp->removeEventFilter(this);
            // The zero-delay timer runs the work after control returns to the event loop, so it
            // runs once the current painting pass is over.
            QTimer::singleShot(0, qApp, std::move(work_));
            deleteLater();
        }
        // Returning false lets the paint event through unchanged.
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void afterFirstPaint(std::function<void()> work) {
    qApp->installEventFilter(new FirstPaint(std::move(work), qApp));
}

} // namespace texelforge
