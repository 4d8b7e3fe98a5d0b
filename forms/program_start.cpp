#include "forms/program_start.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::forms {

std::string findOnPath(std::string_view name, std::string_view path) {
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) {
        const std::string direct(name);
        struct stat st {};
        if (stat(direct.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(direct.c_str(), X_OK) == 0)
            return direct;
        return {};
    }
    size_t from = 0;
    while (from <= path.size()) {
        size_t to = path.find(':', from);
        if (to == std::string_view::npos) to = path.size();
        const std::string folder = to == from ? std::string(".") : std::string(path.substr(from, to - from));
        const std::string candidate = folder + "/" + std::string(name);
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return {};
}

int startDetached(const std::string& name, const std::vector<std::string>& arguments) {
    // Everything the intermediate child needs is made before the fork: after it, in a process with threads,
    // only the spawn and _exit run.
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(name);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The program starts with no signal blocked or ignored, whatever this process has set up.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return ENOMEM;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Double fork: the intermediate child spawns the program and ends at once; this process reaps it, and the
    // program, orphaned, is reaped by init. Its exit status carries the spawn's errno.
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        posix_spawnattr_destroy(&attributes);
        return error;
    }
    if (child == 0) {
        pid_t program = 0;
        const int rc = posix_spawnp(&program, argv[0], nullptr, &attributes, argv.data(), environ);
        _exit(rc & 0xFF);
    }
    posix_spawnattr_destroy(&attributes);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    if (!WIFEXITED(status)) return ECHILD;
    return WEXITSTATUS(status);
}

PaintStart startPaint(const std::string& pathBytes) {
    const char* pathVariable = std::getenv("PATH");
    // With no PATH, execvp's own default.
    const std::string_view path = pathVariable ? pathVariable : "/bin:/usr/bin";

    std::string program = "pbrush";
    if (findOnPath(program, path).empty()) {
        program.clear();
        for (std::string_view standIn : kPaintStandIns) {
            if (!findOnPath(standIn, path).empty()) {
                program = standIn;
                break;
            }
        }
    }
    if (program.empty())
        return {false, "pbrush",
                "No paint program was found: there is no pbrush on the PATH, and none of kolourpaint, pinta, "
                "mtpaint, drawing or gimp is installed."};

    std::vector<std::string> arguments;
    if (!pathBytes.empty()) arguments.push_back(pathBytes);
    const int error = startDetached(program, arguments);
    if (error != 0) return {false, program, program + " could not be started: " + std::strerror(error) + "."};
    return {true, program, {}};
}

} // namespace orvane::forms
