/*
 * Tests the host's log file through its public functions and by reading the file back from disk.
 * The fixture gives each test its own folder through environment variables and resets the
 * process-wide log state, so the next append starts a new file there. Helpers split the content
 * into stamped lines that can be compared without their times. The verbose switch is tested
 * through child processes, and some tests swap, remove or block the file to see how logging goes
 * on.
 */
#include "child_process.h"
#include "log_file.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// 8 * 1024 * 1024 bytes. The marker below spells out the same number, so the two must change
// together.
constexpr std::uintmax_t kLimit = 8'388'608;
const char kMarker[] = "[log rotated: previous 8388608 bytes discarded]";

// The process id keeps parallel runs apart and the counter keeps calls within one run apart. A
// folder left by an earlier process with the same id is removed first.
fs::path freshTempDir(const std::string& tag)
{
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path()
        / ("quorval-log-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as empty
// text, so a missing log shows up as missing lines.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The final newline adds no extra line, but an empty line in the middle is kept as "" and would
// fail a comparison.
std::vector<std::string> splitLines(const std::string& content)
{
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Line {
    std::string time; // empty for the rotation marker
    std::string text;
};

// Every line is "[YYYY-MM-DD HH:MM:SS] text" or the rotation marker.
std::vector<Line> parse(const std::string& content)
{
    static const std::regex stamped(R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\] (.*)$)");
    std::vector<Line> lines;
    for (const auto& raw : splitLines(content)) {
        std::smatch match;
        if (std::regex_match(raw, match, stamped))
            lines.push_back({match[1], match[2]});
        else
            lines.push_back({"", raw});
    }
    return lines;
}

std::vector<std::string> texts(const std::vector<Line>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.text);
    return out;
}

const std::vector<std::string> kHeader = {"App version: 1.8.26+211", "Log file initialized"};

// Takes the list by value and puts the two header lines in front, as they appear after the first
// append to a new log.
std::vector<std::string> withHeader(std::vector<std::string> lines)
{
    lines.insert(lines.begin(), kHeader.begin(), kHeader.end());
    return lines;
}

} // namespace

// The log state is process-wide: each test points the roaming folder at a
// fresh folder and forgets the state. The verbose switch is decided once per
// process, so this process runs without it and the child process tests
// cover it.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder and variables are set before the reset, so the log state is forgotten only
        // once the new location is in place.
        root_ = freshTempDir("roaming");
        env_.set("XDG_CONFIG_HOME", root_.string());
        env_.set("BRENMOOR_VERBOSE_LOG", std::nullopt);
        ResetLogFileForTesting();
    }

    void TearDown() override
    {
        // Resets the log before its folder is deleted, so the next test does not start with state
        // that refers to a removed file.
        ResetLogFileForTesting();
        fs::remove_all(root_);
    }

    // No roaming folder, only a fresh temp folder, which is returned.
    fs::path withTempFolderOnly(const std::string& tag)
    {
        // Made before TMPDIR changes, since the system temp path is derived from that variable.
        // TearDown removes only root_, so the caller has to delete this folder.
        const fs::path temp = freshTempDir(tag);
        env_.set("XDG_CONFIG_HOME", std::nullopt);
        env_.set("HOME", std::nullopt);
        env_.set("TMPDIR", temp.string());
        return temp;
    }

    fs::path base() const { return root_ / "com.brenmoor.quorval"; }
    fs::path logPath() const { return base() / "debug.log"; }
    std::vector<Line> logLines() const { return parse(readFile(logPath())); }

    fs::path root_;
    ScopedEnv env_;
};

TEST_F(LogFileTest, FirstAppendEmptiesTheOldFileAndWritesTheHeader)
{
    fs::create_directories(base());
    // The temporary stream closes at the end of the statement, so the old line is on disk before
    // the log is first opened.
    std::ofstream(logPath()) << "a line of the previous run\n";
    EXPECT_FALSE(IsLogFileInitialized());

    AppendToLogFile("hello");

    EXPECT_TRUE(IsLogFileInitialized());
    const auto lines = logLines();
    EXPECT_EQ(texts(lines), withHeader({"hello"}));
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_FALSE(lines[0].time.empty());
    // Both header lines carry the same time.
    EXPECT_EQ(lines[0].time, lines[1].time);

    // Initialisation happens once: later calls keep what is there.
    InitLogFile();
    AppendToLogFile("again");
    EXPECT_EQ(texts(logLines()), withHeader({"hello", "again"}));
}

TEST_F(LogFileTest, EachNonEmptyLineIsTrimmedStampedAndFiltered)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> lines;
    };
    // The DEBUG and TRACE filter looks at the start of the whole text, after colour codes are
    // removed but before blanks are trimmed. So a coloured DEBUG is dropped together with its
    // further lines, while " DEBUG" and a DEBUG on the second line stay.
    const std::vector<Case> cases = {
        {"null text", nullptr, {}},
        {"blanks around one word", "  \n\n  abc  \r\n", {"abc"}},
        {"blanks only", "   \n \t\r\n  ", {}},
        {"empty", "", {}},
        {"three lines", "one\ntwo\r\nthree", {"one", "two", "three"}},
        {"DEBUG at the start", "DEBUG dropped", {}},
        {"TRACE at the start", "TRACE dropped\nand its second line", {}},
        {"DEBUG behind a colour code", "\x1b[32mDEBUG dropped", {}},
        {"DEBUG on the second line only", "first\nDEBUG second", {"first", "DEBUG second"}},
        {"lower-case debug", "debug lower case", {"debug lower case"}},
        {"blank before DEBUG", " DEBUG behind a blank", {"DEBUG behind a blank"}},
        {"colour codes inside a line", "\x1b[1;31mred\x1b[0m", {"red"}},
        {"ESC [ without m", "before \x1b[31 and the rest", {"before"}},
        {"ESC [ without m alone", "\x1b[31", {}},
        {"ESC without [", "a\x1bXb", {"a\x1bXb"}},
        {"ESC at the end", "end\x1b", {"end\x1b"}},
    };
    for (const auto& c : cases) {
        // Makes the next append start the file afresh, so each case sees only the header and its
        // own lines. Cases that expect nothing still find the header.
        ResetLogFileForTesting();
        AppendToLogFile(c.text);
        const auto lines = logLines();
        EXPECT_EQ(texts(lines), withHeader(c.lines)) << c.name;
        // One time per call, on every line of it.
        for (const auto& line : lines)
            EXPECT_EQ(line.time, lines.front().time) << c.name;
    }
}

TEST_F(LogFileTest, RotatesOnlyPastTheLimit)
{
    struct Case {
        std::uintmax_t size;
        bool rotates;
    };
    // Checks both sides of the boundary: a file of 8388608 bytes is appended to, and one of
    // 8388609 is emptied first.
    for (const Case& c : {Case {kLimit, false}, Case {kLimit + 1, true}}) {
        ResetLogFileForTesting();
        AppendToLogFile("start");
        // Growing the file this way fills it with zero bytes, which avoids writing megabytes of
        // log lines.
        fs::resize_file(logPath(), c.size);

        AppendToLogFile("next");

        const std::string content = readFile(logPath());
        if (c.rotates) {
            const auto lines = parse(content);
            // The marker takes the place of the header, which is not written again after a
            // rotation.
            ASSERT_EQ(lines.size(), 2U);
            EXPECT_EQ(lines[0].time, "");
            EXPECT_EQ(lines[0].text, kMarker);
            EXPECT_EQ(lines[1].text, "next");
        } else {
            ASSERT_GT(content.size(), c.size) << c.size;
            // Skips the filler. It has no newline, so the new line starts exactly at the old size.
            EXPECT_EQ(texts(parse(content.substr(c.size))), std::vector<std::string> {"next"}) << c.size;
        }
    }
}

TEST_F(LogFileTest, LinesAfterARotationGoOnInTheEmptiedFile)
{
    AppendToLogFile("start");
    // The second round shows that a file already rotated can rotate again, and that nothing from
    // the first round survives.
    for (const std::string round : {"first", "second"}) {
        fs::resize_file(logPath(), kLimit + 1);
        AppendToLogFile(round.c_str());
        AppendToLogFile("and after it");
        EXPECT_EQ(texts(logLines()), (std::vector<std::string> {kMarker, round, "and after it"})) << round;
    }
}

TEST_F(LogFileTest, AFileRemovedOrRenamedBetweenLinesIsOpenedAgain)
{
    AppendToLogFile("one");
    fs::remove(logPath());
    AppendToLogFile("two");
    // The file is new, but the log was already initialised, so there is no header.
    EXPECT_EQ(texts(logLines()), std::vector<std::string> {"two"});

    const fs::path moved = base() / "debug.log.old";
    fs::rename(logPath(), moved);
    AppendToLogFile("three");
    EXPECT_EQ(texts(logLines()), std::vector<std::string> {"three"});
    // An append through the old handle would have put "three" into the renamed file.
    EXPECT_EQ(texts(parse(readFile(moved))), std::vector<std::string> {"two"});
}

TEST_F(LogFileTest, TheFileStaysOpenFromLineToLine)
{
    AppendToLogFile("first");
    // The kernel reports every open of a file in the folder.
    const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(events, 0);
    // The watch starts after the first append, so the open made by that one is not counted.
    ASSERT_GE(inotify_add_watch(events, base().c_str(), IN_OPEN), 0);
    for (int i = 0; i < 100; ++i)
        AppendToLogFile("line");
    alignas(inotify_event) char buffer[4096];
    // The descriptor does not block, so with no open reported read() returns -1 at once; a
    // positive count means at least one event.
    EXPECT_LE(::read(events, buffer, sizeof(buffer)), 0) << "the log file was opened again";
    ::close(events);
    // Two header lines, "first" and the hundred repeats make 103. Reading the file opens it, so
    // this has to come after the check of the events.
    EXPECT_EQ(texts(logLines()).size(), kHeader.size() + 101);
}

TEST_F(LogFileTest, ConcurrentAppendsNeverInterleaveTheirLines)
{
    constexpr int kThreads = 8;
    constexpr int kCalls = 40;
    // Long lines: one call's text is more than a file buffer holds, so it
    // reaches the file in several writes.
    const std::string padding(3000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kCalls; ++i) {
                const std::string id = std::to_string(t) + "/" + std::to_string(i);
                // Each call passes three lines of about 3000 characters that share one id, roughly
                // 9 kB in a single append.
                AppendToLogFile(
                    (id + " a" + padding + "\n" + id + " b" + padding + "\n" + id + " c" + padding).c_str());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    const auto lines = texts(logLines());
    // 2 + 8 * 40 * 3 = 962 lines, so a lost or split line already fails here.
    ASSERT_EQ(lines.size(), kHeader.size() + kThreads * kCalls * 3);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), kHeader);
    // The order of the calls is free, but each must fill three neighbouring lines. The id comes
    // from the first of them and the other two have to match it.
    for (std::size_t i = kHeader.size(); i < lines.size(); i += 3) {
        const std::string id = lines[i].substr(0, lines[i].find(' '));
        ASSERT_EQ(lines[i], id + " a" + padding);
        ASSERT_EQ(lines[i + 1], id + " b" + padding);
        ASSERT_EQ(lines[i + 2], id + " c" + padding);
    }
}

TEST_F(LogFileTest, AppendsRetryTheFileAfterItCouldNotBeOpened)
{
    // A file where the base folder belongs: nothing can be opened.
    std::ofstream(base()) << "in the way";
    AppendToLogFile("lost");
    // The failed attempt still counts as the one initialisation, which is why the file made later
    // holds "kept" without a header.
    EXPECT_TRUE(IsLogFileInitialized());

    fs::remove(base());
    fs::create_directories(base());
    AppendToLogFile("kept");
    EXPECT_EQ(texts(logLines()), std::vector<std::string> {"kept"});
}

TEST_F(LogFileTest, HostFoldersSitInTheRoamingFolder)
{
    EXPECT_EQ(GetLogFilePath(), logPath().string());
    // Has to come before GetRuleSetDir(), which does create its folder.
    EXPECT_FALSE(fs::exists(base())) << "asking for the path creates nothing";

    const std::string rules = (base() / "rules").string();
    EXPECT_EQ(GetRuleSetDir(), rules);
    EXPECT_TRUE(fs::is_directory(rules));
    EXPECT_EQ(GetRuleSetDir(), rules) << "an existing folder is fine";

    // The folder is empty, so a plain remove is enough. With a file in its place no folder can be
    // made, and the answer is an empty path.
    fs::remove(rules);
    std::ofstream(rules) << "a file, not a folder";
    EXPECT_EQ(GetRuleSetDir(), "");
}

TEST_F(LogFileTest, RoamingFolderMissingFallsBackToTheTempFolder)
{
    const fs::path temp = withTempFolderOnly("temp");
    // Expected under the temp folder with the same subfolder name as under the roaming one.
    const fs::path tempBase = temp / "com.brenmoor.quorval";

    EXPECT_EQ(GetLogFilePath(), (tempBase / "debug.log").string());
    EXPECT_TRUE(fs::path(GetLogFilePath()).is_absolute());
    AppendToLogFile("in the temp folder");
    EXPECT_EQ(texts(parse(readFile(tempBase / "debug.log"))), withHeader({"in the temp folder"}));
    EXPECT_EQ(GetRuleSetDir(), (tempBase / "rules").string());
    EXPECT_TRUE(fs::is_directory(tempBase / "rules"));
    fs::remove_all(temp);
}

// A shared temp folder where someone planted the base folder, open to all,
// with the log linked to a file of the user's: nothing is written there, no
// path is handed out, and the linked file keeps its bytes.
TEST_F(LogFileTest, APlantedBaseFolderIsRefusedAndItsLinkNotFollowed)
{
    const fs::path temp = withTempFolderOnly("shared");
    const fs::path planted = temp / "com.brenmoor.quorval";
    fs::create_directories(planted);
    fs::permissions(planted, fs::perms::all);
    // Lies in root_, outside the shared folder, so a change to it could only come through the
    // link.
    const fs::path victim = root_ / "victim";
    std::ofstream(victim) << "the victim's own bytes";
    fs::create_symlink(victim, planted / "debug.log");

    AppendToLogFile("not for that folder");

    EXPECT_EQ(readFile(victim), "the victim's own bytes");
    // These two report a refused folder as an empty string, while GetBaseFolderPath() returns
    // nullopt.
    EXPECT_EQ(GetLogFilePath(), "");
    EXPECT_EQ(GetRuleSetDir(), "");
    EXPECT_EQ(GetBaseFolderPath(), std::nullopt);
    EXPECT_FALSE(fs::exists(planted / "rules"));
    fs::remove_all(temp);
}

TEST(LogFileAnsi, StripAnsiCodesRemovesEscapeBracketSequences)
{
    struct Case {
        std::string in, out;
    };
    // A sequence without its closing m swallows the rest of the text, whereas an ESC with no
    // bracket after it is kept. One literal is split in two because b is a hex digit and would
    // otherwise be read as part of the escape.
    const std::vector<Case> cases = {
        {"\x1b[1;31mred\x1b[0m", "red"},
        {"a\x1b[mb", "ab"},
        {"x\x1b[0mDEBUG", "xDEBUG"},
        {"cut\x1b[31", "cut"},
        {"\x1b", "\x1b"},
        {"a\x1b"
         "b",
            "a\x1b"
            "b"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripAnsiCodes(c.in), c.out) << c.in;
}

// The verbose switch is looked at once per process: each case is a process.
TEST(LogFileVerbose, TraceAndDebugNeedTheVariableWithAnyValue)
{
    struct Case {
        const char* name;
        std::optional<std::string> verbose;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> all = {"DEBUG one", "TRACE two", "DEBUG three", "info four"};
    // An unset variable and an empty one are separate cases: an empty value already turns the
    // verbose lines on.
    const std::vector<Case> cases = {
        {"unset", std::nullopt, {"info four"}},
        {"set empty", "", all},
        {"set", "1", all},
    };
    for (const auto& c : cases) {
        const fs::path root = freshTempDir("verbose");
        // The arguments after "log" are the texts to append. The third has a colour code before
        // DEBUG, so without the switch it must be dropped as well.
        const ChildResult child = runPlatformChild({"log", "DEBUG one", "TRACE two", "\x1b[2mDEBUG three", "info four"},
            {{"XDG_CONFIG_HOME", root.string()}, {"BRENMOOR_VERBOSE_LOG", c.verbose}});
        // The exit code means something only if the child ended by itself, so this is checked
        // first.
        ASSERT_TRUE(child.exited) << c.name;
        EXPECT_EQ(child.exitCode, 0) << c.name;
        const std::string content = readFile(root / "com.brenmoor.quorval" / "debug.log");
        EXPECT_EQ(content.find('\r'), std::string::npos) << "LF line ends here";
        EXPECT_EQ(texts(parse(content)), withHeader(c.lines)) << c.name;
        fs::remove_all(root);
    }
}
