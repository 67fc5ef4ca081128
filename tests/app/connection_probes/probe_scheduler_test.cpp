// The scheduler's slots, its priority share, shared keys and batches that
// leave, with run functions the test finishes by hand.

#include "probe_test_support.h"

#include "connection/probes/probe_scheduler.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace quorval;
using probe_test::ManualClock;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// A rejected gate yields no value; that becomes an exception here, so a cancelled run fails
// instead of handing the scheduler a result.
QCoro::Task<int> awaitGate(Deferred<int> gate)
{
    const std::optional<int> value = co_await gate;
    if (!value)
        throw std::runtime_error("cancelled");
    co_return *value;
}

// Run functions that wait for the test; a cancel fails them.
struct Runs {
    std::vector<QString> started;
    std::vector<QString> cancelled;
    std::map<QString, Deferred<int>> gates;

    // Builds a run function that notes its start, then waits on a gate until finish() resolves it
    // or a cancel rejects it. Copies of the gate share one state, so the map, the cancel callback
    // and the coroutine see the same result. It captures this, so Runs must outlive the tasks.
    ProbeScheduler::Run<int> run(const QString& key)
    {
        return [this, key](ProbeScheduler::Token token) {
            started.push_back(key);
            Deferred<int> gate;
            gates[key] = gate;
            token->onCancel([this, key, gate]() mutable {
                cancelled.push_back(key);
                gate.reject();
            });
            return awaitGate(gate);
        };
    }
    // at() throws for a key that has not started, so a test can finish only what the scheduler has
    // let run.
    void finish(const QString& key, int value) { gates.at(key).resolve(value); }
};

struct Answer {
    // Tells an answer of none from no answer yet, since value is empty in both.
    bool done = false;
    std::optional<int> value;
};

// The coroutine shares ownership of the answer, so writing it stays valid after the test has
// dropped its pointer. done is set last, when value is in place.
QCoro::Task<> collect(QCoro::Task<std::optional<int>> wait, std::shared_ptr<Answer> answer)
{
    answer->value = co_await std::move(wait);
    answer->done = true;
}

class ProbeSchedulerTest : public ::testing::Test {
protected:
    // The run functions outlive the scheduler, which cancels them as it goes.
    Runs runs;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ProbeScheduler scheduler {clock};
    std::map<QString, std::shared_ptr<Answer>> answers;
    ProbeScheduler::Batch batch = std::make_shared<ProbeBatch>();

    // Files the request under the fixture's batch unless another is given. answers keeps the
    // latest request for a key; when two batches share one key, the returned pointers tell them
    // apart.
    std::shared_ptr<Answer> schedule(const QString& key, bool priority = false, ProbeScheduler::Batch in = nullptr)
    {
        auto answer = std::make_shared<Answer>();
        [[maybe_unused]] auto collecting
            = collect(scheduler.schedule<int>(in ? in : batch, key, priority, runs.run(key)), answer);
        answers[key] = answer;
        return answer;
    }
    // The end of a run may need turns of the event loop, so this waits until the scheduler has let
    // go of the key; a look at started before that could miss the next task.
    void finishAndSettle(const QString& key, int value)
    {
        runs.finish(key, value);
        ASSERT_TRUE(waitUntil([&] { return !scheduler.hasTask(key); }));
    }
};

// Both ends are included: names("n", 1, 3) gives n1, n2 and n3.
QStringList names(const char* prefix, int from, int to)
{
    QStringList keys;
    for (int i = from; i <= to; ++i)
        keys.append(QString::fromLatin1(prefix) + QString::number(i));
    return keys;
}

std::vector<QString> vectorOf(const QStringList& keys)
{
    return {keys.begin(), keys.end()};
}

} // namespace

TEST_F(ProbeSchedulerTest, EightTasksRunSixAtOnceAndEachEndLetsOneMoreStart)
{
    for (const QString& key : names("n", 1, 8))
        schedule(key);
    EXPECT_EQ(scheduler.running(), 6);
    EXPECT_EQ(scheduler.waiting(), 2);
    EXPECT_EQ(runs.started, vectorOf(names("n", 1, 6)));

    finishAndSettle(QStringLiteral("n3"), 30);
    EXPECT_EQ(runs.started, vectorOf(names("n", 1, 7)));
    EXPECT_EQ(scheduler.running(), 6);
    // The task being gone does not mean the caller has its value yet, so the answer is waited for
    // on its own.
    ASSERT_TRUE(waitUntil([&] { return answers["n3"]->done; }));
    EXPECT_EQ(answers["n3"]->value, 30);

    finishAndSettle(QStringLiteral("n1"), 10);
    EXPECT_EQ(runs.started, vectorOf(names("n", 1, 8)));
    EXPECT_EQ(scheduler.waiting(), 0);
}

// With six normal tasks running, p1 to p5 and n7 wait. The first four ends let in p1 to p4. The
// fifth slot goes to n7, as four priority tasks run and a normal one waits; the sixth goes to p5,
// since no normal task waits any more.
TEST_F(ProbeSchedulerTest, PriorityTasksTakeAtMostFourSlotsWhileNormalOnesWait)
{
    for (const QString& key : names("n", 1, 6))
        schedule(key);
    for (const QString& key : names("p", 1, 5))
        schedule(key, true);
    schedule(QStringLiteral("n7"));
    for (const QString& key : names("n", 1, 6))
        finishAndSettle(key, 1);
    const std::vector<QString> after(runs.started.begin() + 6, runs.started.end());
    EXPECT_EQ(after,
        (std::vector<QString> {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p4"),
            QStringLiteral("n7"), QStringLiteral("p5")}));
    // Five is allowed here, because the limit of four holds only while a normal task waits.
    EXPECT_EQ(scheduler.runningPriority(), 5);
}

TEST_F(ProbeSchedulerTest, PriorityTasksTakeEverySlotWhenNoNormalTaskWaits)
{
    for (const QString& key : names("p", 1, 7))
        schedule(key, true);
    EXPECT_EQ(scheduler.running(), 6);
    EXPECT_EQ(scheduler.runningPriority(), 6);
    EXPECT_EQ(scheduler.waiting(), 1);
}

TEST_F(ProbeSchedulerTest, AWaitingNormalTaskIsPromotedByAPriorityRequest)
{
    for (const QString& key : names("n", 1, 8))
        schedule(key);
    // n7 and n8 are waiting. The priority request joins the waiting n8 and moves it up, so the
    // slot that n1 frees goes to n8 ahead of n7.
    auto second = schedule(QStringLiteral("n8"), true, std::make_shared<ProbeBatch>());
    finishAndSettle(QStringLiteral("n1"), 1);
    EXPECT_EQ(runs.started.back(), QStringLiteral("n8"));
    EXPECT_EQ(scheduler.runningPriority(), 1);
}

TEST_F(ProbeSchedulerTest, OneKeySharedByTwoBatchesRunsOnceAndOutlivesOneCaller)
{
    auto other = std::make_shared<ProbeBatch>();
    auto first = schedule(QStringLiteral("node"));
    auto second = schedule(QStringLiteral("node"), false, other);
    EXPECT_EQ(runs.started.size(), 1u);

    // Leaving gives the first caller none, but the run goes on, as the other batch still wants its
    // result.
    batch->cancel();
    ASSERT_TRUE(waitUntil([&] { return first->done; }));
    EXPECT_EQ(first->value, std::nullopt);
    EXPECT_TRUE(runs.cancelled.empty());
    EXPECT_TRUE(scheduler.hasTask(QStringLiteral("node")));

    runs.finish(QStringLiteral("node"), 42);
    ASSERT_TRUE(waitUntil([&] { return second->done; }));
    EXPECT_EQ(second->value, 42);
}

TEST_F(ProbeSchedulerTest, CancellingTheOnlyBatchAbortsTheTaskAndFreesItsKey)
{
    auto answer = schedule(QStringLiteral("node"));
    batch->cancel();
    // Nothing is waited for before these two checks: cancel() has aborted the run and freed the
    // key by the time it returns.
    EXPECT_EQ(runs.cancelled, std::vector<QString> {QStringLiteral("node")});
    EXPECT_FALSE(scheduler.hasTask(QStringLiteral("node")));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, std::nullopt);

    // A new request for the key starts a task of its own.
    batch = std::make_shared<ProbeBatch>();
    schedule(QStringLiteral("node"));
    EXPECT_EQ(runs.started.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return scheduler.running() == 1; }));
}

TEST_F(ProbeSchedulerTest, AWaitingTaskWhoseCallersAllLeftNeverRuns)
{
    // Six tasks fill the slots, so "late" is still waiting when its batch leaves; the slot n1
    // frees afterwards would have gone to it.
    for (const QString& key : names("n", 1, 6))
        schedule(key);
    auto alone = std::make_shared<ProbeBatch>();
    auto answer = schedule(QStringLiteral("late"), false, alone);
    alone->cancel();
    EXPECT_FALSE(scheduler.hasTask(QStringLiteral("late")));
    finishAndSettle(QStringLiteral("n1"), 1);
    EXPECT_EQ(std::count(runs.started.begin(), runs.started.end(), QStringLiteral("late")), 0);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, std::nullopt);
}

TEST_F(ProbeSchedulerTest, ACancelledBatchGetsNoneWithoutATask)
{
    batch->cancel();
    auto answer = schedule(QStringLiteral("node"));
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, std::nullopt);
    EXPECT_TRUE(runs.started.empty());
    EXPECT_FALSE(scheduler.hasTask(QStringLiteral("node")));
}

TEST_F(ProbeSchedulerTest, ATaskPastTwelveSecondsIsCancelledAndAnswersNone)
{
    auto answer = schedule(QStringLiteral("slow"));
    // The limit is 12000 ms on the hand-moved clock: nothing happens at 11999, and the next
    // millisecond cancels.
    clock->advance(11999ms);
    EXPECT_TRUE(runs.cancelled.empty());
    clock->advance(1ms);
    EXPECT_EQ(runs.cancelled, std::vector<QString> {QStringLiteral("slow")});
    EXPECT_EQ(scheduler.running(), 0);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value, std::nullopt);
}

TEST_F(ProbeSchedulerTest, AValueOfAnotherTypeIsAnsweredAsNone)
{
    auto typed = std::make_shared<Answer>();
    [[maybe_unused]] auto collecting = collect(scheduler.schedule<int>(batch, QStringLiteral("node"), false,
                                                   [](ProbeScheduler::Token) -> QCoro::Task<int> { co_return 7; }),
        typed);
    // The outer optional says that an answer came, the inner one is the answer, so a none that
    // arrived differs from one still awaited.
    std::optional<std::optional<QString>> other;
    [[maybe_unused]] auto asText = [](ProbeScheduler& scheduler, ProbeScheduler::Batch batch,
                                       std::optional<std::optional<QString>>* into) -> QCoro::Task<> {
        *into = co_await scheduler.schedule<QString>(batch, QStringLiteral("text"), false,
            [](ProbeScheduler::Token) -> QCoro::Task<QString> { co_return QStringLiteral("seven"); });
    }(scheduler, batch, &other);
    ASSERT_TRUE(waitUntil([&] { return typed->done && other.has_value(); }));
    EXPECT_EQ(typed->value, 7);
    EXPECT_EQ(*other, QStringLiteral("seven"));

    // The same key asked for as text while its task makes an integer.
    Deferred<int> gate;
    auto number = std::make_shared<Answer>();
    [[maybe_unused]] auto held = collect(scheduler.schedule<int>(batch, QStringLiteral("mixed"), false,
                                             [gate](ProbeScheduler::Token) { return awaitGate(gate); }),
        number);
    std::optional<std::optional<QString>> mixed;
    [[maybe_unused]] auto joined = [](ProbeScheduler& scheduler, ProbeScheduler::Batch batch,
                                       std::optional<std::optional<QString>>* into) -> QCoro::Task<> {
        *into = co_await scheduler.schedule<QString>(batch, QStringLiteral("mixed"), false,
            [](ProbeScheduler::Token) -> QCoro::Task<QString> { co_return QString(); });
    }(scheduler, batch, &mixed);
    gate.resolve(3);
    ASSERT_TRUE(waitUntil([&] { return number->done && mixed.has_value(); }));
    EXPECT_EQ(number->value, 3);
    EXPECT_EQ(*mixed, std::nullopt);
}

TEST(ProbeBatchAndToken, CallbacksRunOnceIgnoringFailuresAndLateOnesRunAtOnce)
{
    ProbeBatch batch;
    int ran = 0;
    // The failing listener comes first, so the count shows that those after it still run. The
    // first cancel takes ran to 1, where the removed listener would have added 100, and the second
    // cancel adds nothing.
    batch.onCancel([] { throw std::runtime_error("listener failed"); });
    const auto removed = batch.onCancel([&] { ran += 100; });
    batch.onCancel([&] { ++ran; });
    batch.removeOnCancel(removed);
    batch.cancel();
    batch.cancel();
    EXPECT_EQ(ran, 1);
    batch.onCancel([&] { ++ran; });
    EXPECT_EQ(ran, 2);

    ProbeCancelToken token;
    token.onCancel([] { throw std::runtime_error("cleanup failed"); });
    token.onCancel([&] { ++ran; });
    token.cancel();
    token.cancel();
    EXPECT_EQ(ran, 3);
    token.onCancel([&] { ++ran; });
    EXPECT_EQ(ran, 4);
}
