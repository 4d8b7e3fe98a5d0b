#pragma once
// A stop that another thread asks of work on this one: the work answers it at its next budget check (a
// metafile's play at its next charge) and ends with what it made so far.

#include <functional>

namespace orvane::pictures {

// While a scope lives, the work of the thread that made it answers to its test. Scopes nest, each on its own
// thread's stack: the work stops once any of them says so.
class StopScope {
  public:
    explicit StopScope(std::function<bool()> stop);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

  private:
    friend bool stopRequested();
    std::function<bool()> stop_;
    const StopScope* outer_;
};

// Whether a scope of the calling thread asks its work to stop; false when it has none.
bool stopRequested();

} // namespace orvane::pictures
