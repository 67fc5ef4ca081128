// Helper process for the platform tests:
//   platform_child args ...        prints each argument after the program
//                                  path as the host reads it, in hex
//   platform_child log TEXT...     appends each text to the log file
//   platform_child terminate CODE  ends itself through the platform layer

#include "log_file.h"
#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void writeRaw(std::string_view text)
{
    [[maybe_unused]] const auto written = write(STDOUT_FILENO, text.data(), text.size());
}

// Must never run: termination skips destructors and exit handlers.
struct SaysGoodbye {
    ~SaysGoodbye() { writeRaw("destructor ran\n"); }
};

std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string_view mode = argv[1];
    if (mode == "args") {
        for (const auto& argument : platform::AppArgumentsFromCommandLine())
            std::printf("[%s]\n", hex(argument).c_str());
        return 0;
    }
    if (mode == "log") {
        for (int i = 2; i < argc; ++i)
            AppendToLogFile(argv[i]);
        return 0;
    }
    if (mode == "terminate" && argc == 3) {
        static SaysGoodbye goodbye;
        std::atexit([] { writeRaw("exit handler ran\n"); });
        writeRaw("terminating\n");
        platform::TerminateCurrentProcess(static_cast<std::uint32_t>(std::atoi(argv[2])));
    }
    return 2;
}
