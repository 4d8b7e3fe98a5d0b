#pragma once
// Work on pictures off the window's thread: loading and drawing run on worker threads, each result comes back
// to the window's thread by a queued call, and a newer request supersedes the older ones.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvane::forms {

// One request among those that a later one supersedes. Asked from any thread.
class Ticket {
  public:
    Ticket() = default;
    bool current() const { return latest_ && latest_->load(std::memory_order_relaxed) == mine_; }

  private:
    friend class Supersession;
    Ticket(std::shared_ptr<const std::atomic<uint64_t>> latest, uint64_t mine)
        : latest_(std::move(latest)), mine_(mine) {}
    std::shared_ptr<const std::atomic<uint64_t>> latest_;
    uint64_t mine_ = 0;
};

// Hands out tickets: taking one supersedes every ticket taken before it.
class Supersession {
  public:
    Ticket take() { return Ticket(latest_, latest_->fetch_add(1) + 1); }

  private:
    std::shared_ptr<std::atomic<uint64_t>> latest_ = std::make_shared<std::atomic<uint64_t>>(0);
};

namespace detail {
void startWork(std::function<void()> work);
void deliver(std::function<void()> onWindowThread);
void workBegun();
void workEnded();
} // namespace detail

// Runs work() on a worker thread, then done(result) on the window's thread while receiver still exists;
// once it has gone, the result is dropped. The work must not touch widgets. A metafile it draws stops at its
// next budget check once stopPictureWork is called.
template <class Work, class Done> void offThread(QObject* receiver, Work work, Done done) {
    // Made here and only ever followed on the window's thread.
    auto guard = std::make_shared<QPointer<QObject>>(receiver);
    detail::workBegun();
    detail::startWork([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        detail::deliver([guard, result, done = std::move(done)]() mutable {
            if (*guard) done(std::move(*result));
            detail::workEnded();
        });
    });
}

// Runs the window's events until every piece of work started so far has handed back its result (or had it
// dropped), the results' own follow-up work included. For tests and benchmarks, which look at the outcome.
void finishPictureWork();

// The way out: asks the running work to stop at its next budget check, drops the work not yet begun and the
// results not yet handed back, and waits for the worker threads to end. Work started afterwards runs as
// usual.
void stopPictureWork();

} // namespace orvane::forms
