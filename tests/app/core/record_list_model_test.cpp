// A list applied to a record model: each new list is told to the views as
// the few changes it makes, so delegates for unchanged rows live on.

#include "core/record_list_model.h"

#include "support/list_view_checks.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quorval::RecordListModel;

namespace {

// "a" is {id: a, v: a}; "a*" is a with a changed value; "-" has no key.
QVariantList rowsOf(const std::vector<std::string>& items)
{
    QVariantList rows;
    for (const auto& item : items) {
        const QString text = QString::fromStdString(item);
        QString key = text;
        key.remove(QLatin1Char('*'));
        rows.append(QVariantMap {{"id", key == "-" ? QString() : key}, {"v", text}});
    }
    return rows;
}

// Feeds the rows as they are, or as a lazy list keyed by "id" and stamped
// by "v", whose rows are made when read; `made` counts the rows made.
void feed(RecordListModel& model, bool lazy, const QVariantList& rows, int* made = nullptr)
{
    if (!lazy) {
        model.setRows(rows);
        return;
    }
    QStringList keys;
    QList<quint64> stamps;
    for (const QVariant& row : rows) {
        keys.append(row.toMap().value("id").toString());
        stamps.append(qHash(row.toMap().value("v").toString()));
    }
    model.setLazyRows(keys, stamps, [rows, made](int i) {
        if (made)
            ++*made;
        return rows.at(i).toMap();
    });
}

struct Step {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::vector<std::string> told;
};

class RecordListModelSteps : public testing::TestWithParam<Step> { };

TEST_P(RecordListModelSteps, TellsTheViewsOnlyWhatChanged)
{
    const Step& step = GetParam();
    for (const bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "made when read" : "fed whole");
        RecordListModel model(QStringLiteral("id"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        feed(model, lazy, rowsOf(step.before));
        testing_support::ModelAnnouncements announcements(&model);

        feed(model, lazy, rowsOf(step.after));

        EXPECT_EQ(announcements.seen, step.told);
        EXPECT_EQ(model.rows(), rowsOf(step.after));
    }
}

// Moves count as the rows a view keeps: a move "3>0" places row 3 first
// (Qt numbers the destination before the move).
INSTANTIATE_TEST_SUITE_P(Lists, RecordListModelSteps,
    testing::Values(Step {"the_same_list", {"a", "b", "c"}, {"a", "b", "c"}, {}},
        Step {"a_first_load", {}, {"a", "b", "c"}, {"insert 0-2"}},
        Step {"one_new_on_top", {"b", "c"}, {"a", "b", "c"}, {"insert 0-0"}},
        Step {"new_rows_at_both_ends", {"b"}, {"a", "b", "c", "d"}, {"insert 0-0", "insert 2-3"}},
        Step {"one_changed_row", {"a", "b", "c"}, {"a", "b*", "c"}, {"change 1-1"}},
        Step {"every_row_changed_as_by_a_language", {"a", "b", "c"}, {"a*", "b*", "c*"}, {"change 0-2"}},
        Step {"rows_gone", {"a", "b", "c", "d", "e"}, {"a", "d"}, {"remove 4-4", "remove 1-2"}},
        Step {"all_gone", {"a", "b"}, {}, {"remove 0-1"}},
        Step {"one_moved_to_the_top", {"a", "b", "c"}, {"c", "a", "b"}, {"move 2>0"}},
        Step {"moved_and_changed", {"a", "b", "c"}, {"c*", "a", "b"}, {"move 2>0", "change 0-0"}},
        Step {"another_account", {"a", "b"}, {"x", "y"}, {"remove 0-1", "insert 0-1"}},
        Step {"rows_without_keys_match_by_position", {"-", "-"}, {"-", "-*", "-"}, {"change 1-1", "insert 2-2"}},
        Step {"a_repeated_key_aliases_nothing", {"a", "a"}, {"a"}, {"remove 1-1"}}),
    [](const testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

// Any list after any other comes out right and keeps the model sound.
TEST(RecordListModel, AnyListAfterAnyOtherEndsAsTheNewList)
{
    RecordListModel model(QStringLiteral("id"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> items;
        const int size = int(random.bounded(12));
        for (int i = 0; i < size; ++i) {
            std::string item(1, char('a' + random.bounded(10)));
            if (random.bounded(4) == 0)
                item += '*';
            items.push_back(item);
        }
        // Either way of feeding, in any order, and a lazy list read in
        // part or not at all before the next.
        const bool lazy = random.bounded(2) == 0;
        feed(model, lazy, rowsOf(items));
        if (lazy && size > 0 && random.bounded(2) == 0)
            model.get(int(random.bounded(size)));
        if (random.bounded(3) != 0) {
            ASSERT_EQ(model.rows(), rowsOf(items)) << "round " << round;
        }
        if (lazy && random.bounded(4) == 0)
            model.rebuildAll();
    }
}

// A long lazy list makes only the rows that are read, a change only the
// row that changed, and a rebuild makes each row again at its next read.
TEST(RecordListModel, ALazyListMakesOnlyTheRowsRead)
{
    RecordListModel model(QStringLiteral("id"));
    std::vector<std::string> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back("r" + std::to_string(i));
    int made = 0;
    feed(model, true, rowsOf(items), &made);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(model.get(10).value("v").toString(), QStringLiteral("r10"));
    model.get(10);
    EXPECT_EQ(made, 1);

    items[10] += '*';
    made = 0;
    testing_support::ModelAnnouncements told(&model);
    feed(model, true, rowsOf(items), &made);
    EXPECT_EQ(told.seen, std::vector<std::string> {"change 10-10"});
    EXPECT_EQ(made, 0);
    EXPECT_EQ(model.get(10).value("v").toString(), QStringLiteral("r10*"));
    EXPECT_EQ(made, 1);

    model.rebuildAll();
    EXPECT_EQ(told.seen.back(), "change 0-999");
    model.get(10);
    model.get(11);
    EXPECT_EQ(made, 3);
}

// Through a list view, as the screens use it: a delegate reads its row as
// `modelData`, takes a change in place, and only a new row makes one.
TEST(RecordListModel, AViewKeepsItsDelegatesAcrossChanges)
{
    RecordListModel model(QStringLiteral("id"));
    model.setRows(rowsOf({"a", "b", "c"}));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        ListView {
            width: 100; height: 400
            delegate: Item {
                required property var modelData
                objectName: "row"
                width: 100; height: 20
                property string shown: modelData.v
            }
        })",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> list(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
    ASSERT_TRUE(list) << component.errorString().toStdString();
    const auto delegates = [&] {
        std::vector<QQuickItem*> found;
        for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (item->objectName() == QLatin1String("row"))
                found.push_back(item);
        }
        return found;
    };
    const auto before = delegates();
    ASSERT_EQ(before.size(), 3U);
    EXPECT_EQ(before[1]->property("shown").toString(), QStringLiteral("b"));

    model.setRows(rowsOf({"a", "b*", "c", "d"}));
    QMetaObject::invokeMethod(list.get(), "forceLayout");

    const auto after = delegates();
    ASSERT_EQ(after.size(), 4U);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(after[1]->property("shown").toString(), QStringLiteral("b*"));
}

} // namespace
