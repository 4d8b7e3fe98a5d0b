#include "forms/picture_work.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace orvane::forms {

namespace {

std::atomic<int> inFlight{0};

QThreadPool& workers() {
    // Never destroyed: the program ends at once, without waiting for a drawing nobody will see.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // A superseded load that cannot be stopped still holds its thread; a few more keep the latest
        // choice from queueing behind it.
        p->setMaxThreadCount(std::max(4, QThread::idealThreadCount() / 2));
        return p;
    }();
    return *pool;
}

} // namespace

namespace detail {

void startWork(std::function<void()> work) {
    workers().start(std::move(work));
}

void deliver(std::function<void()> onWindowThread) {
    // The application lives as long as the window's thread runs events; a receiver may go at any time, so
    // the call is posted to the application and looks at the receiver there.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(onWindowThread), Qt::QueuedConnection);
}

void workBegun() {
    inFlight.fetch_add(1);
}

void workEnded() {
    inFlight.fetch_sub(1);
}

} // namespace detail

void finishPictureWork() {
    while (inFlight.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

} // namespace orvane::forms
