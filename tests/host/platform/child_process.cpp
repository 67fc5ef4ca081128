/*
 * Starts the helper program with fork and execve, reads its standard output through a pipe until
 * end of file, then collects its exit status. The argument and environment strings live in local
 * vectors, and the pointer arrays handed to execve point into them. If the pipe or the fork fails,
 * the caller gets a default ChildResult.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

ChildResult runPlatformChild(const std::vector<std::string>& arguments, const std::vector<EnvChange>& environment)
{
    // Everything the child needs is built before fork: after it, only
    // async-signal-safe calls are allowed in a threaded process.
    std::vector<std::string> argumentStore {PLATFORM_CHILD_PATH};
    argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentStore;
    // Copies the inherited entries except those named in a change; the changes that carry a value
    // are added afterwards, so a replaced name does not appear twice.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view item(*entry);
        const std::string_view name = item.substr(0, item.find('='));
        bool replaced = false;
        for (const auto& change : environment)
            replaced = replaced || change.name == name;
        if (!replaced)
            environmentStore.emplace_back(item);
    }
    for (const auto& change : environment) {
        if (change.value)
            environmentStore.push_back(change.name + "=" + *change.value);
    }
    // These pointers refer to the strings' own buffers, so neither store may change from here on.
    std::vector<char*> argv;
    for (auto& argument : argumentStore)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environmentStore)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {};
    }
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the exit handlers and stdio flushing, which would otherwise write out
        // buffers copied from the parent.
        _exit(127);
    }
    // While the parent holds a write end, read() cannot report end of file.
    close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got > 0)
            result.output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe would never exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}
