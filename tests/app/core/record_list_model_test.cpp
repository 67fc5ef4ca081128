// A list applied to a record model: each new list is told to the views as
// the few changes it makes, so delegates for unchanged rows live on.

#include "core/record_list_model.h"

#include "support/model_announcements.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quorval::RecordListModel;
using testing_support::Announcements;

namespace {

// "a" is {id: a, v: a}; "a*" is a with a changed value; "-" has no key.
QVariantList rowsOf(const std::vector<std::string>& spec)
{
    QVariantList rows;
    for (const auto& item : spec) {
        const QString text = QString::fromStdString(item);
        QString key = text;
        key.remove(QLatin1Char('*'));
        rows.append(QVariantMap {{"id", key == "-" ? QString() : key}, {"v", text}});
    }
    return rows;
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
    RecordListModel model(QStringLiteral("id"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(step.before));
    Announcements announcements(&model);

    model.setRows(rowsOf(step.after));

    EXPECT_EQ(announcements.seen, step.told);
    EXPECT_EQ(model.rows(), rowsOf(step.after));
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
        std::vector<std::string> spec;
        const int size = int(random.bounded(12));
        for (int i = 0; i < size; ++i) {
            std::string item(1, char('a' + random.bounded(10)));
            if (random.bounded(4) == 0)
                item += '*';
            spec.push_back(item);
        }
        model.setRows(rowsOf(spec));
        ASSERT_EQ(model.rows(), rowsOf(spec)) << "round " << round;
    }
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
