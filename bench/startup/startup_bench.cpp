// Start-up to the main window mapped, for the program and for a bare Qt widgets window with about the same
// controls and content (BareQt), measured in one run on the same X display (run it with run.sh, which
// starts Xvfb and openbox). EmptyQt has the controls without their content, for scale. OrvaneOverBareQt
// runs 41 rounds of the two side by side and reports each round's ratio: the median, the worst, and how many
// rounds were over 1.1x.
//
// Each iteration starts the program, watches the X server until a top-level window of that process is
// viewable, then ends the process. The time is wall time from the start to the window mapped; the counter
// process_cpu_ms is the processor time the process used in all.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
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

// One start of the program to its window mapped, then its end.
Start startOnce(X& x, const char* program) {
    Start result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return result;
    while (!(result.mapped = x.mapped(pid))) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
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
void OrvaneOverBareQt(benchmark::State& state) {
    const char *program = std::getenv("ORVANE"), *bare = std::getenv("BARE_WINDOW");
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

} // namespace

BENCHMARK_MAIN();
