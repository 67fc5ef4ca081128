// The service log's lines as the views see them: each change announces the
// rows it adds and drops, the limit drops the oldest rows, and a clear or a
// file read again from its start resets the list.

#include "connection/service_log_lines.h"
#include "vmx_provider_fixture.h"

#include <QAbstractItemModelTester>

using connection_testing::VmxProviderFixture;
using quorval::ServiceLogLines;
using quorval::VmxServiceLog;
using testing_support::runTask;

namespace {

QString numbered(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

// What a view is told, in order, as "insert 3-4", "remove 0-0", "reset",
// "count" and "appended"; the rows that were about to change must be the
// rows that did.
class Announcements {
public:
    explicit Announcements(ServiceLogLines* model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &context_,
            [this](const QModelIndex&, int a, int b) { pending_ = range("insert", a, b); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_,
            [this](const QModelIndex&, int a, int b) { done(range("insert", a, b)); });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &context_,
            [this](const QModelIndex&, int a, int b) { pending_ = range("remove", a, b); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context_,
            [this](const QModelIndex&, int a, int b) { done(range("remove", a, b)); });
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &context_, [this] { pending_ = "reset"; });
        QObject::connect(model, &QAbstractItemModel::modelReset, &context_, [this] { done("reset"); });
        QObject::connect(model, &ServiceLogLines::countChanged, &context_, [this] { seen.push_back("count"); });
        QObject::connect(model, &ServiceLogLines::linesAppended, &context_, [this] { seen.push_back("appended"); });
    }

    std::vector<std::string> seen;

    std::vector<std::string> take() { return std::exchange(seen, {}); }

private:
    static std::string range(const char* kind, int first, int last)
    {
        return std::string(kind) + " " + std::to_string(first) + "-" + std::to_string(last);
    }
    void done(const std::string& what)
    {
        EXPECT_EQ(pending_, what) << "announced before the change";
        pending_.clear();
        seen.push_back(what);
    }

    // Ends the connections with this recorder.
    QObject context_;
    std::string pending_;
};

QString rowText(const ServiceLogLines& model, int row)
{
    return model.data(model.index(row), ServiceLogLines::LineRole).toString();
}

} // namespace

TEST(ServiceLogLines, AppendedAndDroppedRowsAreAnnounced)
{
    struct Case {
        const char* name;
        int before; // lines held already
        int added; // lines of the new text
        std::vector<std::string> seen;
        int firstLine; // the number of the line at row 0 afterwards
    };
    const Case cases[] = {
        {"into an empty log", 0, 3, {"insert 0-2", "count", "appended"}, 1},
        {"one more line", 10, 1, {"insert 10-10", "count", "appended"}, 1},
        {"up to the limit", 6990, 10, {"insert 6990-6999", "count", "appended"}, 1},
        // At the limit the count stays: one row leaves as one comes.
        {"one past the limit", 7000, 1, {"remove 0-0", "insert 6999-6999", "appended"}, 2},
        {"a few past the limit", 6999, 3, {"remove 0-1", "insert 6997-6999", "count", "appended"}, 3},
        // Lines that would leave at once never become rows.
        {"more than the limit at once", 10, 7005, {"remove 0-9", "insert 0-6999", "count", "appended"}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int notified = 0;
        VmxServiceLog log([&] { ++notified; });
        ServiceLogLines* model = log.lines();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        log.appendLogChunk(numbered(1, c.before));
        Announcements announcements(model);
        notified = 0;
        log.appendLogChunk(numbered(c.before + 1, c.before + c.added));
        EXPECT_EQ(announcements.seen, c.seen);
        EXPECT_EQ(notified, 1);
        const int total = c.before + c.added;
        ASSERT_EQ(model->rowCount(), std::min(total, VmxServiceLog::kMaxLines));
        EXPECT_EQ(model->count(), model->rowCount());
        EXPECT_EQ(rowText(*model, 0), QStringLiteral("line %1").arg(c.firstLine));
        EXPECT_EQ(rowText(*model, model->rowCount() - 1), QStringLiteral("line %1").arg(total));
        EXPECT_EQ(model->lines(), log.logs());
    }
}

TEST(ServiceLogLines, TextWithoutACompleteLineAnnouncesNothing)
{
    VmxServiceLog log([] {});
    log.appendLogChunk(numbered(1, 2));
    Announcements announcements(log.lines());
    for (const char* text : {"half a li", "\n \n\t\n"})
        log.appendLogChunk(QString::fromLatin1(text));
    // The half line ended, and only it became a row.
    EXPECT_EQ(announcements.take(), (std::vector<std::string> {"insert 2-2", "count", "appended"}));
    log.appendLogChunk(QStringLiteral("  "));
    EXPECT_TRUE(announcements.take().empty());
}

class ServiceLogLinesReset : public VmxProviderFixture {
protected:
    void SetUp() override { make(); }
};

TEST_F(ServiceLogLinesReset, AClearOrAFileReadAgainFromItsStartResetsTheRows)
{
    struct Case {
        const char* name;
        bool clear; // else the host's file is replaced by a shorter one
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"a clear", true, {"reset", "count"}},
        {"a shorter file", false, {"reset", "count", "insert 0-0", "count", "appended"}},
    };
    ServiceLogLines* model = provider->logLines();
    ASSERT_EQ(model, log().lines());
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.appendLog(numbered(1, 50).toUtf8());
        read();
        ASSERT_EQ(model->rowCount(), 50);
        Announcements announcements(model);
        if (c.clear) {
            ASSERT_TRUE(runTask(provider->clearLogs()));
            EXPECT_EQ(model->rowCount(), 0);
        } else {
            host.rewriteLog("new\n");
            read();
            ASSERT_EQ(model->rowCount(), 1);
            EXPECT_EQ(rowText(*model, 0), "new");
        }
        EXPECT_EQ(announcements.seen, c.seen);
        ASSERT_TRUE(runTask(provider->clearLogs()));
    }
}
