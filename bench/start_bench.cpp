// Times the start of a program to its window mapped on the X server: from the fork that execs it
// to the X server's MapNotify for a top-level window of that process (_NET_WM_PID), for the
// settings program against a bare Qt window (bare_window). Runs alternate, seven of each, in the
// one X server of $DISPLAY (run it under `xvfb-run -a`); prints every run, the medians and their
// ratio, for the wall time and for the processor time the program's threads took until then.
//   start_bench VELARION_EXECUTABLE BARE_WINDOW_EXECUTABLE
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;
constexpr auto kTimeLimit = std::chrono::seconds(60);

struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
};

bool connect(Connection& x) {
    int screenNumber = 0;
    x.c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x.c)) return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    x.root = screens.data->root;
    // Every window mapped on the root, the top-level ones of every client, is told to us.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 0, sizeof name - 1, name), nullptr), &std::free);
    if (!atom) return false;
    x.pidAtom = atom->atom;
    xcb_flush(x.c);
    return true;
}

std::optional<pid_t> windowPid(Connection& x, xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, window, x.pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

void drain(Connection& x) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) std::free(event);
}

pid_t launch(const std::string& exe, const fs::path& log) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// The time the process's threads have run on a processor, in milliseconds (schedstat's first
// field, in nanoseconds): unlike the wall time, it hardly changes with what else the machine runs.
double cpuMs(pid_t pid) {
    double ns = 0;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        if (FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r")) {
            unsigned long long running = 0;
            if (std::fscanf(f, "%llu", &running) == 1) ns += static_cast<double>(running);
            std::fclose(f);
        }
    }
    return ns / 1e6;
}

struct Start {
    double wallMs;
    double cpuMs;
};

// From the start of `exe` to its first top-level window mapped: the wall time and the processor
// time it took; nothing when it ended or took longer than the limit.
std::optional<Start> startToMapped(Connection& x, const std::string& exe, const fs::path& log) {
    drain(x);
    const Clock::time_point start = Clock::now();
    const pid_t child = launch(exe, log);
    if (child < 0) return std::nullopt;
    std::optional<Start> ms;
    while (!ms && Clock::now() - start < kTimeLimit) {
        if (waitpid(child, nullptr, WNOHANG) == child) return std::nullopt;
        pollfd fd{xcb_get_file_descriptor(x.c), POLLIN, 0};
        poll(&fd, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) {
            const Clock::time_point seen = Clock::now();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (!ms && !map->override_redirect && windowPid(x, map->window) == child)
                    ms = Start{std::chrono::duration<double, std::milli>(seen - start).count(), cpuMs(child)};
            }
            std::free(event);
        }
        if (xcb_connection_has_error(x.c)) break;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string ms(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: start_bench VELARION_EXECUTABLE BARE_WINDOW_EXECUTABLE (under xvfb-run -a)\n", stderr);
        return 2;
    }
    Connection x;
    if (!std::getenv("DISPLAY") || !connect(x)) {
        std::fputs("start_bench: no X server; run it under xvfb-run -a\n", stderr);
        return 2;
    }
    // A home of its own with an iTunes.app where the program looks first: it opens straight
    // into its window, as on a machine that has iTunes.
    char pattern[] = "/tmp/start_bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path home = pattern;
    fs::create_directories(home / "Applications" / "iTunes.app" / "Contents" / "Resources");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("QT_QPA_PLATFORM");

    struct Program {
        const char* label;
        std::string exe;
        std::vector<double> runs;
        std::vector<double> cpu;
    };
    Program programs[] = {{"velarion", argv[1], {}, {}}, {"bare Qt window", argv[2], {}, {}}};
    int status = 0;
    for (int r = 0; r < kRuns && status == 0; ++r) {
        for (Program& p : programs) {
            const fs::path log = home / "output.txt";
            const std::optional<Start> t = startToMapped(x, p.exe, log);
            if (!t) {
                std::fprintf(stderr, "start_bench: %s mapped no window; its output is in %s\n", p.label, log.c_str());
                status = 1;
                break;
            }
            p.runs.push_back(t->wallMs);
            p.cpu.push_back(t->cpuMs);
            std::printf("run %d  %-15s %8s ms, %8s ms on a processor\n", r + 1, p.label, ms(t->wallMs).c_str(),
                        ms(t->cpuMs).c_str());
        }
    }
    if (status != 0) return status;
    const double real = median(programs[0].runs);
    const double bare = median(programs[1].runs);
    std::printf("start to window mapped, median of %d: velarion %s ms, bare Qt window %s ms, ratio %.2f\n", kRuns,
                ms(real).c_str(), ms(bare).c_str(), real / bare);
    const double realCpu = median(programs[0].cpu);
    const double bareCpu = median(programs[1].cpu);
    std::printf("processor time to window mapped, median of %d: velarion %s ms, bare Qt window %s ms, ratio %.2f\n",
                kRuns, ms(realCpu).c_str(), ms(bareCpu).c_str(), realCpu / bareCpu);
    fs::remove_all(home);
    return 0;
}
