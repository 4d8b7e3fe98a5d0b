#include "forms/picture_work.h"

#include "pictures/stop.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::forms {

namespace {

std::atomic<int> inFlight{0};

// The worker threads, made as work comes and joined when the work stops. Plain standard threads, mutexes
// and condition variables, so that a thread checker sees every hand-over.
class Workers {
  public:
    void start(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (idle_ > 0) {
            woken_.notify_one();
        } else if (int(threads_.size()) < maxThreads()) {
            threads_.emplace_back([this] { run(); });
        }
    }

    // Asks the running work to stop at its next budget check, drops what has not begun, and joins the
    // threads. Returns how many jobs were dropped.
    int stop() {
        std::vector<std::thread> threads;
        int dropped = 0;
        {
            std::lock_guard lock(mutex_);
            stopping_.store(true, std::memory_order_relaxed);
            dropped = int(queue_.size());
            queue_.clear();
            threads.swap(threads_);
            woken_.notify_all();
        }
        for (std::thread& t : threads)
            t.join();
        std::lock_guard lock(mutex_);
        idle_ = 0;
        stopping_.store(false, std::memory_order_relaxed);
        return dropped;
    }

  private:
    static int maxThreads() {
        // A superseded load that is still running holds its thread until its next budget check; a few more
        // keep the latest choice from queueing behind it.
        static const int n = std::max(4, QThread::idealThreadCount() / 2);
        return n;
    }

    void run() {
        // The work of this thread stops once the workers are told to.
        const pictures::StopScope scope([this] { return stopping_.load(std::memory_order_relaxed); });
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            woken_.wait(lock,
                        [this] { return stopping_.load(std::memory_order_relaxed) || !queue_.empty(); });
            --idle_;
            if (stopping_.load(std::memory_order_relaxed)) return;
            std::function<void()> job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            job();
            job = nullptr; // what it holds goes on this thread, before the next job
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    std::atomic<bool> stopping_{false};
};

Workers& workers() {
    // Never destroyed: the threads are joined by stopPictureWork, before the program returns.
    static Workers* w = new Workers;
    return *w;
}

// The results on their way to the window's thread. The queue is the hand-over, under a standard mutex; a
// queued call by name (nothing of it made on the worker) only wakes the window's thread to take them.
class Deliveries : public QObject {
    Q_OBJECT
  public:
    void add(std::function<void()> call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        QMetaObject::invokeMethod(this, "take", Qt::QueuedConnection);
    }
    // Drops every result not yet taken; returns how many.
    int drop() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(calls_);
        }
        return int(calls.size());
    }

  public slots:
    void take() {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex_);
                if (calls_.empty()) return;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

Deliveries& deliveries() {
    // Made by the first piece of work, on the window's thread, whose events it is taken in.
    static Deliveries* d = new Deliveries;
    return *d;
}

} // namespace

namespace detail {

void startWork(std::function<void()> work) {
    deliveries();
    workers().start(std::move(work));
}

void deliver(std::function<void()> onWindowThread) {
    deliveries().add(std::move(onWindowThread));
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

void stopPictureWork() {
    // The threads first: what they hand back as they stop is dropped with the rest.
    const int jobs = workers().stop();
    inFlight.fetch_sub(jobs + deliveries().drop());
}

} // namespace orvane::forms

#include "picture_work.moc"
