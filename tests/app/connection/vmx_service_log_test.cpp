// The service log: the tail of the host's log file (only the new bytes,
// a shrinking file, a character cut by a read), the lines it keeps, a clear
// that meets a read, and the export.

#include "vmx_provider_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace connection_testing;
using namespace std::chrono_literals;
using quorval::VmxServiceLog;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// Each test begins with a provider that has already asked the host for its log path, so the tail
// and its timer are in place before the first byte is written.
class VmxServiceLogTest : public VmxProviderFixture {
protected:
    void SetUp() override { make(); }
};

// Each line ends with its break, so no partial line is left over. With `to` below `from` the text
// is empty, which the export uses for its case of 0 lines.
QString numbered(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

std::vector<QString> numberedLines(int from, int to)
{
    std::vector<QString> lines;
    for (int i = from; i <= to; ++i)
        lines.push_back(QStringLiteral("line %1").arg(i));
    return lines;
}

} // namespace

TEST(VmxServiceLogChunks, ChunksJoinIntoLines)
{
    struct Case {
        const char* name;
        std::vector<QString> chunks;
        std::vector<QString> lines;
        QString partial;
    };
    // In the first row "a" is complete at once, "b" is held back as the partial line, and the
    // second chunk makes it "bc". Lines of nothing but white space are dropped, yet a line that
    // has text keeps the spaces around it.
    const Case cases[] = {
        {"a line split across chunks", {"a\nb", "c\n"}, {"a", "bc"}, ""},
        {"no line break yet", {"abc"}, {}, "abc"},
        {"blank lines are dropped", {"\n \n\t\nx\n\n"}, {"x"}, ""},
        {"lines are kept untrimmed", {"  padded  \n"}, {"  padded  "}, ""},
        {"a break at the start of a chunk", {"a", "\nb\n"}, {"a", "b"}, ""},
        {"the rest waits for its break", {"a\nb\nc"}, {"a", "b"}, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int notified = 0;
        VmxServiceLog log([&] { ++notified; });
        for (const QString& chunk : c.chunks)
            log.appendLogChunk(chunk);
        EXPECT_EQ(std::vector<QString>(log.logs().begin(), log.logs().end()), c.lines);
        EXPECT_EQ(log.partialLine(), c.partial);
        // Notified only when lines were added.
        EXPECT_EQ(notified > 0, !c.lines.empty());
    }
}

TEST(VmxServiceLogChunks, TheNewest7000LinesAreKept)
{
    for (int chunks : {1, 3}) {
        SCOPED_TRACE(chunks);
        VmxServiceLog log([] {});
        if (chunks == 1) {
            log.appendLogChunk(numbered(1, 7001));
        } else {
            log.appendLogChunk(numbered(1, 6999));
            log.appendLogChunk(numbered(7000, 7000));
            log.appendLogChunk(numbered(7001, 7001));
        }
        ASSERT_EQ(log.logs().size(), 7000);
        EXPECT_EQ(log.logs().front(), "line 2");
        EXPECT_EQ(log.logs().back(), "line 7001");
    }
}

TEST_F(VmxServiceLogTest, TheTailReadsOnlyWhatWasAdded)
{
    ASSERT_EQ(log().logFile(), host.logPath());
    // No file yet: nothing to read.
    read();
    EXPECT_EQ(log().logOffset(), 0);

    host.appendLog("first\nsec");
    // The tail's own tick.
    clock->advance(1s);
    // The tick only starts the read. Waiting for the lines alone could let the next step begin
    // while that read is still open.
    ASSERT_TRUE(waitUntil([&] { return !provider->logs().isEmpty() && !log().isReading(); }));
    EXPECT_EQ(lines(), (std::vector<QString> {"first"}));
    EXPECT_EQ(log().partialLine(), "sec");
    // The offset counts the bytes read and not the lines taken: "first\n" is 6 and "sec" 3. The
    // unfinished "sec" is kept in memory and not read a second time.
    EXPECT_EQ(log().logOffset(), 9);

    host.appendLog("ond\nthird\n");
    read();
    EXPECT_EQ(lines(), (std::vector<QString> {"first", "second", "third"}));
    // 9 and the 10 bytes of "ond\nthird\n". The rest of the second line joined the part that was
    // held back.
    EXPECT_EQ(log().logOffset(), 19);
    // Nothing new: nothing changes.
    int notified = 0;
    QObject::connect(provider.get(), &quorval::VmxProvider::changed, [&] { ++notified; });
    read();
    EXPECT_EQ(notified, 0);
}

TEST_F(VmxServiceLogTest, AShrinkingFileIsReadAgainFromTheStart)
{
    host.appendLog(numbered(1, 3).toUtf8());
    read();
    ASSERT_EQ(lines(), numberedLines(1, 3));
    struct Case {
        const char* name;
        QByteArray replacement;
        std::vector<QString> lines;
    };
    const Case cases[] = {
        {"a shorter file", "new\n", {"new"}},
        {"an emptied file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves a partial line behind and makes the old file longer than its replacement: 28
        // bytes against 4 in the first row, 11 against 0 in the second. A smaller size is the sign
        // that the file was begun anew, and the old partial line must not run into the new text.
        host.appendLog("partial");
        read();
        host.rewriteLog(c.replacement);
        read();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(log().logOffset(), c.replacement.size());
        EXPECT_EQ(log().partialLine(), "");
    }
}

TEST_F(VmxServiceLogTest, ACharacterCutByAReadIsDecodedWhole)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> writes;
        QString line;
    };
    // Reading after each write cuts the character at a chosen byte. In the first row the read ends
    // on \xc3, which has to wait for \xa9; decoding each read by itself would give two replacement
    // characters. \xff can begin no character, so waiting would not help it.
    const Case cases[] = {
        {"two bytes", {"caf\xc3", "\xa9\n"}, QString::fromUtf8("caf\xc3\xa9")},
        {"three bytes in three reads", {"\xe2", "\x82", "\xac 5\n"}, QString::fromUtf8("\xe2\x82\xac 5")},
        {"four bytes", {"ok \xf0\x9f", "\x98\x80\n"}, QString::fromUtf8("ok \xf0\x9f\x98\x80")},
        // A byte that is malformed whatever follows stays a replacement.
        {"a malformed byte", {"bad \xff", "\n"}, QStringLiteral("bad \ufffd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray& bytes : c.writes) {
            host.appendLog(bytes);
            read();
        }
        ASSERT_FALSE(provider->logs().isEmpty());
        EXPECT_EQ(provider->logs().back(), c.line);
        EXPECT_TRUE(provider->exportLogs().endsWith(c.line + QLatin1Char('\n')));
    }
}

TEST_F(VmxServiceLogTest, AClearThatMeetsAReadLeavesNothingOfTheOldFile)
{
    struct Case {
        const char* name;
        bool readFirst; // else the clear starts first and the tick comes during it
    };
    for (const Case& c : {Case {"a clear during a read", true}, Case {"a tick during a clear", false}}) {
        SCOPED_TRACE(c.name);
        host.appendLog(numbered(1, 500).toUtf8());
        // The worker's part runs while the test goes on, unless the worker
        // was done before its answer was awaited.
        if (c.readFirst) {
            // The read is started first and may be holding old bytes when the clear begins.
            // Whatever it brings back afterwards must not be added to the emptied log, nor move
            // the offset away from 0.
            auto reading = provider->readNewLogBytes();
            auto clearing = provider->clearLogs();
            ASSERT_TRUE(runTask(std::move(reading)));
            ASSERT_TRUE(runTask(std::move(clearing)));
        } else {
            auto clearing = provider->clearLogs();
            // Noted before the tick because the worker may already be done. The tick is then an
            // ordinary read of an empty file and not one that has to be skipped, so the check
            // below applies only to a real overlap.
            const bool overlapped = log().isClearing();
            auto skipped = provider->readNewLogBytes();
            if (overlapped) {
                EXPECT_FALSE(log().isReading());
            }
            ASSERT_TRUE(runTask(std::move(skipped)));
            ASSERT_TRUE(runTask(std::move(clearing)));
        }
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(log().logOffset(), 0);
        EXPECT_TRUE(host.logBytes().isEmpty());
        // What the host writes after the clear is read from the start.
        host.appendLog("after\n");
        read();
        EXPECT_EQ(lines(), (std::vector<QString> {"after"}));
        // Removes "after" again, so that the next row starts from an empty file and offset 0.
        ASSERT_TRUE(runTask(provider->clearLogs()));
    }
    // Two rows with two clears each: the one under test and the one that tidies up.
    EXPECT_EQ(log().clearGeneration(), 4);
}

// A link put where the log file was is not followed: the file it points
// at keeps its bytes.
TEST_F(VmxServiceLogTest, AClearDoesNotEmptyTheFileALinkPointsAt)
{
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the victim's own bytes\n");
    }
    QFile::remove(host.logPath());
    // The log path now leads to a file in another folder. Opening it to cut it to nothing would,
    // without a check, empty that file instead.
    ASSERT_TRUE(QFile::link(victim, host.logPath()));

    ASSERT_TRUE(runTask(provider->clearLogs()));

    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the victim's own bytes\n");
}

TEST_F(VmxServiceLogTest, TheExportHoldsTheNewest1000Lines)
{
    struct Case {
        int lines;
        const char* showing; // none: no such line
        int first;
    };
    const Case cases[] = {
        {0, nullptr, 1},
        {1000, nullptr, 1},
        {1500, "(showing last 1000 of 1500 entries)", 501},
    };
    // A fixed wall time with 123 ms, so the header line can be compared with a timestamp made from
    // the same clock.
    clock->wallStart = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'765'000'000'123));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_TRUE(runTask(provider->clearLogs()));
        provider->appendLogChunk(numbered(1, c.lines));
        const QStringList exported = provider->exportLogs().split(QLatin1Char('\n'));
        int at = 0;
        EXPECT_EQ(exported[at++], "=== Service Logs ===");
        EXPECT_EQ(exported[at++], "Exported at: " + quorval::localIsoTimestamp(clock->wallNow()));
        EXPECT_EQ(exported[at++], QStringLiteral("Total entries: %1").arg(c.lines));
        // The extra line appears only when entries were left out; exactly 1000 entries still fit
        // and do without it.
        if (c.showing) {
            EXPECT_EQ(exported[at++], QString::fromLatin1(c.showing));
        }
        EXPECT_EQ(exported[at++], "");
        const QStringList listed = exported.mid(at);
        // Every line ends with its break, the last one too.
        ASSERT_EQ(listed.size(), c.lines - c.first + 2);
        EXPECT_EQ(listed.back(), "");
        if (c.lines > 0) {
            EXPECT_EQ(listed.front(), QStringLiteral("line %1").arg(c.first));
            EXPECT_EQ(listed[listed.size() - 2], QStringLiteral("line %1").arg(c.lines));
        }
    }
}

TEST(VmxServiceLogExport, TheTimeIsLocalWithMillisecondsAndMicrosecondsWhenSet)
{
    using std::chrono::microseconds;
    const std::chrono::system_clock::time_point withMillis(microseconds(1'765'000'000'123'000));
    const std::chrono::system_clock::time_point withMicros(microseconds(1'765'000'000'123'456));
    // Built with the time zone of the machine, so that the test holds wherever it runs.
    const QString local = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::LocalTime)
                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    EXPECT_EQ(quorval::localIsoTimestamp(withMillis), local);
    // The microseconds follow the milliseconds directly, .123 and 456 giving .123456. When they
    // are zero, the three digits are left out.
    EXPECT_EQ(quorval::localIsoTimestamp(withMicros), local + "456");
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                    .match(quorval::localIsoTimestamp(withMillis))
                    .hasMatch());
}

TEST_F(VmxServiceLogTest, NoLogPathMeansNoTail)
{
    // Drops the provider from SetUp, which already had a path and a running tail.
    provider.reset();
    // No value, an empty path, a bare file name without a folder, and a failed call: none of these
    // gives a file to follow.
    for (MethodResponse answer : {ok(), ok(""), ok("debug.log"), failure("NO_SERVICE")}) {
        host.answer("getLogFilePath", {answer});
        make();
        EXPECT_FALSE(log().logFile());
        // Only the tail's timer would be pending.
        EXPECT_EQ(clock->pending(), 0);
        host.appendLog("unread\n");
        read();
        EXPECT_TRUE(lines().empty());
        provider.reset();
    }
}
