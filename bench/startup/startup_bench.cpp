// Start-up to the main window mapped, for the program and for a bare Qt widgets window with about the same
// controls and content (BareQt), measured in one run on the same X display (run it with run.sh, which
// starts Xvfb and openbox). EmptyQt has the controls without their content, for scale. OrvaneOverBareQt
// runs 41 rounds of the two side by side and reports each round's ratio: the median, the worst, and how many
// rounds were over 1.1x; BareQtOverBareQt does the same with the bare window on both sides, the noise floor.
//
// Each iteration starts the program, watches the X server until a top-level window of that process is
// viewable, then ends the process. The time is wall time from the start to the window mapped; the counter
// process_cpu_ms is the processor time the process used in all. The watch looks again whenever the window
// manager changes its client list or maps a frame (at least every half millisecond), rather than asking
// the X server over and over while the program talks to it. STARTUP_CPUS (a list such as "12,13") pins
// every program started to those processors, the same for both sides.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct X {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, wmPid = 0;

    X() {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) return;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        clientList = atom("_NET_CLIENT_LIST");
        wmPid = atom("_NET_WM_PID");
        // The root's property changes (the client list) and its children's mappings (the frames).
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(c);
    }
    ~X() { xcb_disconnect(c); }
    bool ok() const { return root != 0; }

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    std::vector<xcb_window_t> windowList(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
        std::vector<xcb_window_t> out;
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
        if (r && r->format == 32) {
            auto* v = static_cast<uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return out;
    }
    // Waits for something to change on the screen, or for the timeout; the events themselves are dropped.
    void waitForChange(std::chrono::microseconds timeout) {
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        const timespec wait{0, long(std::chrono::nanoseconds(timeout).count())};
        if (!xcb_poll_for_queued_event(c)) ppoll(&fd, 1, &wait, nullptr);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            free(e);
    }
    // A managed, viewable top-level window of the process.
    bool mapped(pid_t pid) {
        for (xcb_window_t w : windowList(root, clientList, XCB_ATOM_WINDOW)) {
            const auto pids = windowList(w, wmPid, XCB_ATOM_CARDINAL);
            if (pids.empty() || pid_t(pids[0]) != pid) continue;
            auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            if (viewable) return true;
        }
        return false;
    }
};

struct Start {
    bool mapped = false;
    double seconds = 0, cpuMs = 0;
};

// The processors of STARTUP_CPUS, or none.
std::optional<cpu_set_t> childCpus() {
    const char* list = std::getenv("STARTUP_CPUS");
    if (!list || !*list) return std::nullopt;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream in(list);
    for (std::string cpu; std::getline(in, cpu, ',');)
        CPU_SET(std::stoi(cpu), &set);
    return set;
}

// Starts the program, on STARTUP_CPUS if given (the child takes the affinity it is started with).
bool spawn(pid_t& pid, const char* program) {
    static const std::optional<cpu_set_t> pinned = childCpus();
    cpu_set_t own;
    if (pinned) {
        sched_getaffinity(0, sizeof own, &own);
        sched_setaffinity(0, sizeof *pinned, &*pinned);
    }
    char* argv[] = {const_cast<char*>(program), nullptr};
    const bool started = posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0;
    if (pinned) sched_setaffinity(0, sizeof own, &own);
    return started;
}

// One start of the program to its window mapped, then its end.
Start startOnce(X& x, const char* program) {
    Start result;
    while (xcb_generic_event_t* e = xcb_poll_for_event(x.c))
        free(e); // the last run's
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (!spawn(pid, program)) return result;
    while (!(result.mapped = x.mapped(pid))) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
        x.waitForChange(std::chrono::microseconds(500));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGTERM);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    // The process's own processor time, mostly its start-up: steadier than wall time on a busy machine.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    result.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    // Let the window manager forget the last window before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return result;
}

void startToMapped(benchmark::State& state, const char* envName) {
    const char* program = std::getenv(envName);
    X x;
    if (!program || !x.ok()) {
        state.SkipWithError("needs $DISPLAY and the programs' paths");
        return;
    }
    double cpuMs = 0;
    for (auto _ : state) {
        const Start run = startOnce(x, program);
        if (!run.mapped) {
            state.SkipWithError("no window was mapped");
            return;
        }
        cpuMs += run.cpuMs;
        state.SetIterationTime(run.seconds);
    }
    state.counters["process_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

// Rounds of one bare start then one of the program, each round's ratio its own: the median and the worst
// round, and how many rounds were over 1.1x, in wall time and in processor time.
void rounds(benchmark::State& state, const char* programVariable) {
    const char *program = std::getenv(programVariable), *bare = std::getenv("BARE_WINDOW");
    X x;
    if (!program || !bare || !x.ok()) {
        state.SkipWithError("needs $DISPLAY and the programs' paths");
        return;
    }
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const Start b = startOnce(x, bare), o = startOnce(x, program);
        if (!b.mapped || !o.mapped) {
            state.SkipWithError("no window was mapped");
            return;
        }
        wall.push_back(o.seconds / b.seconds);
        cpu.push_back(o.cpuMs / b.cpuMs);
        state.SetIterationTime(o.seconds);
    }
    auto report = [&](const char* name, std::vector<double> ratios) {
        std::sort(ratios.begin(), ratios.end());
        state.counters[std::string(name) + "_median"] = ratios[ratios.size() / 2];
        state.counters[std::string(name) + "_worst"] = ratios.back();
        state.counters[std::string(name) + "_over_1.1"] =
            double(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.1; }));
    };
    report("wall", wall);
    report("cpu", cpu);
}

void OrvaneOverBareQt(benchmark::State& state) {
    rounds(state, "ORVANE");
}
// The bare window against itself, measured the same way: how far a round strays on this machine with no
// difference between the two sides.
void BareQtOverBareQt(benchmark::State& state) {
    rounds(state, "BARE_WINDOW");
}

void Orvane(benchmark::State& state) {
    startToMapped(state, "ORVANE");
}
void BareQt(benchmark::State& state) {
    startToMapped(state, "BARE_WINDOW");
}
void EmptyQt(benchmark::State& state) {
    startToMapped(state, "EMPTY_WINDOW");
}

// Interleaved repetitions of single starts, so all see the same machine; the median is the figure.
BENCHMARK(BareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(25);
BENCHMARK(EmptyQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(25);
BENCHMARK(Orvane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(25);
// 41 rounds, each a pair of starts side by side.
BENCHMARK(OrvaneOverBareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(BareQtOverBareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);

} // namespace

BENCHMARK_MAIN();
