// Start-up to the main window mapped, for the program and for a bare Qt widgets window with about the same
// controls and content (BareQt), measured in one run on the same X display (run it with run.sh, which
// starts Xvfb and openbox). EmptyQt has the controls without their content, for scale.
//
// Each iteration starts the program, watches the X server until a top-level window of that process is
// viewable, then ends the process. The time is wall time from the start to the window mapped; the counter
// process_cpu_ms is the processor time the process used in all.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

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

void startToMapped(benchmark::State& state, const char* envName) {
    const char* program = std::getenv(envName);
    X x;
    if (!program || !x.ok()) {
        state.SkipWithError("needs $DISPLAY and the programs' paths");
        return;
    }
    double cpuMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(program), nullptr};
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        bool seen = false;
        while (!(seen = x.mapped(pid))) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto end = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        rusage usage{};
        wait4(pid, nullptr, 0, &usage);
        // The process's own processor time, mostly its start-up: steadier than wall time on a busy machine.
        const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        cpuMs += ms(usage.ru_utime) + ms(usage.ru_stime);
        if (!seen) {
            state.SkipWithError("no window was mapped");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Let the window manager forget the last window before the next start.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    state.counters["process_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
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

} // namespace

BENCHMARK_MAIN();
