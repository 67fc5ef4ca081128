/*
 * Checks the POSIX side of the platform layer: UTF-8 validation, program arguments, termination,
 * UI language, folders, elevation and file access. What shows only from outside a process is
 * checked by running the helper program through runPlatformChild and comparing its exit code and
 * output; the rest calls the layer directly. Tests that depend on environment variables hold a
 * ScopedEnv for one case at a time, so the next case starts from the original values. File tests
 * work in a folder named after the process id and remove it at the end.
 */
#include "child_process.h"
#include "platform/platform.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

namespace {

// Builds the exact line the helper prints for one argument, so "ok" gives "[6f6b]" and a newline.
// An empty argument still gives "[]", which tells an emptied argument from a dropped one.
std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "[";
    // Plain char may be signed; 0xC3 would then shift to a negative index instead of 12.
    for (const unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out + "]\n";
}

} // namespace

TEST(PlatformUtf8, RefusesMalformedSequences)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // The limits are tested from both sides: f4 8f bf bf is U+10FFFF, the last code point, while
    // f4 90 80 80 would be 0x110000. c0 af and e0 80 af both spell "/" (0x2F) in more bytes than
    // it needs, and ed a0 80 is the surrogate U+D800.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"ascii", "--flag=1", true},
        {"two-byte", "caf\xc3\xa9", true},
        {"three-byte", "\xe5\xa4\xb8", true},
        {"four-byte", "\xf0\x9f\x98\x80", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"lone continuation", "\x80", false},
        {"invalid lead byte", "\xff", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "\xe5\xa4", false},
        {"bad continuation", "\xc3\x28", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(PlatformArguments, DropsTheProgramPathAndEmptiesWhatIsNotUtf8)
{
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "caf\xc3\xa9",
        "\xff\xfe",
        "ok\xed\xa0\x80",
        "--flag=\xe5\xa4\xb8",
    };
    std::vector<std::string> sent = {"args"};
    sent.insert(sent.end(), arguments.begin(), arguments.end());
    const ChildResult child = runPlatformChild(sent);
    ASSERT_TRUE(child.exited);
    ASSERT_EQ(child.exitCode, 0);
    // The mode word "args" is itself an argument after the program path, so it comes back first.
    // One bad sequence empties the whole argument, even the good "ok" before it, but its place is
    // kept so that later arguments do not shift.
    const std::string expected
        = hex("args") + hex("plain") + hex("") + hex("caf\xc3\xa9") + hex("") + hex("") + hex("--flag=\xe5\xa4\xb8");
    EXPECT_EQ(child.output, expected);
}

TEST(PlatformProcess, TerminationSkipsDestructorsAndExitHandlers)
{
    // The helper returns 2 if the call ever comes back, so neither 0 nor 3 can be mistaken for
    // that.
    for (const int code : {0, 3}) {
        const ChildResult child = runPlatformChild({"terminate", std::to_string(code)});
        ASSERT_TRUE(child.exited);
        EXPECT_EQ(child.exitCode, code);
        // The helper sets up a static object and an exit handler that would each write a line of
        // their own; an exact match shows that neither ran.
        EXPECT_EQ(child.output, "terminating\n");
    }
}

TEST(PlatformLanguage, UiLanguageFollowsThePosixLocaleVariables)
{
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        std::uint16_t id;
    };
    // The low ten bits of an id are the primary language, the bits above them the regional
    // variant: 0x0404, 0x0804 and 0x0C04 are all language 4, with variants 1, 2 and 3. No locale,
    // "C" and an unknown language give 0x0409, US English. What follows the dot or the @ does not
    // change the result.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, 0x0409},
        {std::nullopt, std::nullopt, "C", 0x0409},
        {std::nullopt, std::nullopt, "C.UTF-8", 0x0409},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", 0x0407},
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", 0x0804},
        {std::nullopt, std::nullopt, "zh_TW.UTF-8", 0x0404},
        {std::nullopt, std::nullopt, "zh_HK", 0x0C04},
        {std::nullopt, std::nullopt, "zh", 0x0804},
        {std::nullopt, std::nullopt, "xx_YY", 0x0409},
        {std::nullopt, std::nullopt, "ja_JP.eucJP@euro", 0x0411},
        // LC_ALL wins over LC_MESSAGES, which wins over LANG; empty ones
        // do not count.
        {"ko_KR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 0x0412},
        {"", "fr_FR.UTF-8", "de_DE.UTF-8", 0x040C},
        {std::nullopt, "", "ru_RU.UTF-8", 0x0419},
    };
    for (const auto& c : cases) {
        // All three variables are set or removed in every case, since a value inherited from the
        // shell that runs the tests could otherwise decide the answer.
        ScopedEnv env;
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        EXPECT_EQ(platform::UserDefaultUILanguage(), c.id)
            << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
    }
    // Every Chinese variant is primary language 4.
    for (const char* chinese : {"zh_CN", "zh_TW", "zh_HK", "zh_SG", "zh_MO", "zh"}) {
        ScopedEnv env;
        // LC_ALL wins over the other two, so they can keep whatever they hold.
        env.set("LC_ALL", std::string(chinese));
        EXPECT_EQ(platform::PrimaryLanguage(platform::UserDefaultUILanguage()), platform::kPrimaryLanguageChinese)
            << chinese;
    }
}

TEST(PlatformFolders, RoamingAndTempFoldersComeFromAbsoluteVariablesOnly)
{
    struct Case {
        std::optional<std::string> xdg, home, tmpdir;
        std::optional<std::filesystem::path> roaming;
        std::filesystem::path temp;
    };
    // An unset, empty or relative variable is passed over. The roaming folder then falls back to
    // .config under HOME, and to no folder at all when HOME is not absolute either; the temp
    // folder falls back to /tmp.
    const std::vector<Case> cases = {
        {"/x/config", "/h", "/t", "/x/config", "/t"},
        {std::nullopt, "/h", std::nullopt, "/h/.config", "/tmp"},
        {"", "/h", "", "/h/.config", "/tmp"},
        {"relative/config", "/h", "relative/tmp", "/h/.config", "/tmp"},
        {std::nullopt, std::nullopt, "/t", std::nullopt, "/t"},
        {std::nullopt, "relative-home", std::nullopt, std::nullopt, "/tmp"},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        env.set("TMPDIR", c.tmpdir);
        // "-" stands for an unset variable, so a failure message tells it from an empty one.
        const auto label = c.xdg.value_or("-") + " " + c.home.value_or("-") + " " + c.tmpdir.value_or("-");
        EXPECT_EQ(platform::RoamingAppDataFolder(), c.roaming) << label;
        EXPECT_EQ(platform::TempFolder(), c.temp) << label;
    }
}

TEST(PlatformFolders, PathsThatAreNotUtf8AreHandedOutEmpty)
{
    EXPECT_EQ(platform::PathToUtf8("/home/caf\xc3\xa9/x"), "/home/caf\xc3\xa9/x");
    // One bad byte empties the whole text, so a caller has to read an empty result as "no usable
    // path".
    EXPECT_EQ(platform::PathToUtf8("/home/\xff/x"), "");
}

TEST(PlatformElevation, PosixAnswersAsWindowsWithUacOff)
{
    struct Case {
        std::optional<std::uint32_t> enableLua;
        bool uacOn;
    };
    // A missing or unreadable policy counts as UAC on.
    for (const Case& c : std::vector<Case> {{std::nullopt, true}, {0, false}, {1, true}, {2, true}})
        EXPECT_EQ(platform::UacEnabledFromPolicy(c.enableLua), c.uacOn) << c.enableLua.value_or(99);

    // A missing policy would count as on, so this false cannot come from treating POSIX as a
    // system whose policy is merely absent.
    EXPECT_FALSE(platform::IsUacEnabledByPolicy());
    // The launch has to fail, and with a code other than the cancelled one, so that a caller can
    // tell it from a prompt the user turned down.
    const std::uint32_t code = platform::LaunchElevated("/bin/true");
    EXPECT_NE(code, 0U);
    EXPECT_NE(code, platform::kErrorCancelled);
    // Only root has a known answer here; for other users the test makes no claim.
    if (geteuid() == 0) {
        EXPECT_TRUE(platform::IsAdministrator());
    }
}

TEST(PlatformFiles, SharedFileTruncatesOrAppendsAndReportsItsSize)
{
    const auto dir = std::filesystem::temp_directory_path() / ("quorval-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "f.txt";
    {
        // The stream is a temporary, closed at the end of the statement, so the ten bytes are on
        // disk before the file is opened again.
        std::ofstream(path) << "0123456789";
    }
    std::FILE* append = platform::OpenSharedFile(path, platform::FileOpen::append);
    ASSERT_NE(append, nullptr);
    // Asked before anything is written, this shows that append kept the old content. The three
    // bytes of "ab\n" then make 13, visible in the file's size only once fclose has flushed them.
    EXPECT_EQ(platform::OpenFileSize(append), 10U);
    std::fputs("ab\n", append);
    std::fclose(append);
    EXPECT_EQ(std::filesystem::file_size(path), 13U);

    std::FILE* truncated = platform::OpenSharedFile(path, platform::FileOpen::truncate);
    ASSERT_NE(truncated, nullptr);
    // The 13 bytes are gone on opening, before any write.
    EXPECT_EQ(platform::OpenFileSize(truncated), 0U);
    std::fclose(truncated);

    // A missing parent folder is not created; the caller gets null.
    EXPECT_EQ(platform::OpenSharedFile(dir / "missing" / "f.txt", platform::FileOpen::append), nullptr);
    std::filesystem::remove_all(dir);
}

// The profile folder is this user's alone, or it is refused with its reason;
// a missing one is created 0700, an existing own one narrowed to 0700.
TEST(PlatformFiles, PrivateFolderIsThisUsersAloneOrRefused)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quorval-private-" + std::to_string(getpid()));
    // A leftover from an earlier run with the same process id would make create_directory return
    // false, and its case would be skipped as one that cannot be planted.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto mode
        = [](const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask); };
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> plant; // false: cannot be planted here
        std::string prepared; // the refusal, or empty
        std::string checked;
    };
    // Being readable by others is no problem for a mere check, and prepare narrows it; being
    // writable by others is refused even in one's own folder. A missing folder passes the check
    // too.
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) { return true; }, "", ""},
        {"own and readable by others",
            [](const fs::path& folder) { return fs::create_directory(folder) && ::chmod(folder.c_str(), 0755) == 0; },
            "", ""},
        {"own and writable by everyone",
            [](const fs::path& folder) { return fs::create_directory(folder) && ::chmod(folder.c_str(), 0777) == 0; },
            "other users may write to the folder", "other users may write to the folder"},
        {"another user's",
            [](const fs::path& folder) {
                // Only a privileged run can hand a folder to someone else.
                return fs::create_directory(folder) && ::chown(folder.c_str(), 65534, 65534) == 0;
            },
            "the folder belongs to another user", "the folder belongs to another user"},
        {"a link to a folder",
            [&](const fs::path& folder) {
                // The target is an ordinary folder of this user, so it is the link itself that
                // gets refused.
                fs::create_directories(dir / "target");
                fs::create_directory_symlink(dir / "target", folder);
                return true;
            },
            "the folder is a link or not a folder", "the folder is a link or not a folder"},
        {"a file", [](const fs::path& folder) { return static_cast<bool>(std::ofstream(folder) << "x"); },
            "the folder is a link or not a folder", "the folder is a link or not a folder"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / ("base" + std::to_string(++index));
        if (!c.plant(folder)) {
            std::cout << "skipped, cannot plant: " << c.name << "\n";
            continue;
        }
        // The check has to come first, while the folder is still as planted: prepare creates the
        // missing one and narrows the readable one.
        EXPECT_EQ(platform::PrivateFolderProblem(folder, platform::PrivateFolderUse::check), c.checked);
        EXPECT_EQ(platform::PrivateFolderProblem(folder, platform::PrivateFolderUse::prepare), c.prepared);
        if (c.prepared.empty()) {
            EXPECT_EQ(mode(folder), 0700U);
        }
    }
    // A folder whose mode cannot be changed is not taken as narrowed: the
    // process's own folders under /proc refuse every change.
    EXPECT_EQ(platform::PrivateFolderProblem("/proc/self/fdinfo", platform::PrivateFolderUse::prepare),
        "cannot make the folder private");

    // The log is never written through a link put at its name.
    std::ofstream(dir / "victim") << "the victim's own bytes";
    fs::create_symlink(dir / "victim", dir / "debug.log");
    // Truncating would already destroy the target on opening, without a single write.
    for (const auto how : {platform::FileOpen::truncate, platform::FileOpen::append})
        EXPECT_EQ(platform::OpenSharedFile(dir / "debug.log", how), nullptr);
    std::ifstream victim(dir / "victim");
    // The null results alone would not show that the target kept its content, so its bytes are
    // read back.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "the victim's own bytes");
    fs::remove_all(dir);
}
