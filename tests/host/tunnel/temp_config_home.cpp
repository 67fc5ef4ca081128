/*
 * Creates one temp folder for the process, removes it at exit and reads files back as text. A
 * single function-local static owns the folder, and the path accessors go through it.
 */
#include "temp_config_home.h"

#include "log_file.h"

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tunnel_test {

namespace {

struct ConfigHome {
    std::filesystem::path path;

    ConfigHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorval-tunnel-XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, so the name is copied only after success. On
        // failure path stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data()))
            path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        ::unsetenv("TARNOX_STANDIN_FAULT");
        ::unsetenv("BRENMOOR_VERBOSE_LOG");
    }

    ~ConfigHome()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

ConfigHome& home()
{
    static ConfigHome instance;
    return instance;
}

// Before main, so nothing reads the roaming folder first.
[[maybe_unused]] const ConfigHome& early = home();

} // namespace

const std::filesystem::path& configHome()
{
    return home().path;
}

std::filesystem::path baseFolder()
{
    return configHome() / "com.brenmoor.quorval";
}

std::string readFile(const std::filesystem::path& path)
{
    // A file that can't be opened reads as an empty string, with no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readLogFile()
{
    std::string text = readFile(GetLogFilePath());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

} // namespace tunnel_test
