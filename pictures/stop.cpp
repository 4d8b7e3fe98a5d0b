/*
 * Chains a thread's live scopes from innermost outwards; stopRequested asks each test in turn
 * until one says stop, skipping empty ones.
 */
#include "pictures/stop.h"

namespace orvane::pictures {

namespace {
thread_local const StopScope* innermost = nullptr;
}

StopScope::StopScope(std::function<bool()> stop) : stop_(std::move(stop)), outer_(innermost) {
    innermost = this;
}

StopScope::~StopScope() {
    innermost = outer_;
}

bool stopRequested() {
    for (const StopScope* s = innermost; s; s = s->outer_)
        if (s->stop_ && s->stop_()) return true;
    return false;
}

} // namespace orvane::pictures
