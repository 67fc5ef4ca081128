#pragma once

// What a list model tells its views, and where a list view stands: for the
// tests that a refresh tells the views only what changed and keeps a list's
// delegates and its reader's place.

#include "support/test_support.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// The rows a delegate reads as `modelData`, in order.
inline QVariantList rowsOf(const QAbstractItemModel* model)
{
    QVariantList rows;
    if (!model)
        return rows;
    const int role = model->roleNames().key(QByteArrayLiteral("modelData"), -1);
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append(model->index(i, 0).data(role));
    return rows;
}

// What a model tells its views, in order: "insert 1-2", "remove 0-0",
// "move 3>0", "change 1-1", "reset", "layout"; and how often of each kind.
class ModelAnnouncements {
public:
    explicit ModelAnnouncements(const QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_,
            [this](const QModelIndex&, int a, int b) { seen.push_back(range("insert", a, b)); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context_,
            [this](const QModelIndex&, int a, int b) { seen.push_back(range("remove", a, b)); });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &context_,
            [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                seen.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
            });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context_,
            [this](const QModelIndex& a, const QModelIndex& b) { seen.push_back(range("change", a.row(), b.row())); });
        QObject::connect(model, &QAbstractItemModel::modelReset, &context_, [this] { seen.push_back("reset"); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &context_, [this] { seen.push_back("layout"); });
    }
    std::vector<std::string> seen;

    // What was told since the last call.
    std::vector<std::string> take() { return std::exchange(seen, {}); }

    int inserts() const { return count("insert"); }
    int removals() const { return count("remove"); }
    int moves() const { return count("move"); }
    int changes() const { return count("change"); }
    // A reset or a new layout: either way the views redo every row.
    int resets() const { return count("reset") + count("layout"); }
    int total() const { return static_cast<int>(seen.size()); }

private:
    static std::string range(const char* kind, int first, int last)
    {
        return std::string(kind) + " " + std::to_string(first) + "-" + std::to_string(last);
    }
    int count(std::string_view kind) const
    {
        // No kind's name starts another's.
        return static_cast<int>(std::count_if(seen.begin(), seen.end(),
            [kind](const std::string& told) { return told.compare(0, kind.size(), kind) == 0; }));
    }
    QObject context_;
};

// The first shown item at or below `item` whose object name starts with
// `prefix`, depth first; null when none. A delegate may hold a hidden item
// of that prefix for rows of another kind.
inline QQuickItem* shownNamedIn(QQuickItem* item, const QString& prefix)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName().startsWith(prefix))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownNamedIn(child, prefix))
            return found;
    return nullptr;
}

inline void collectRows(QQuickItem* item, const QString& prefix, std::vector<QPointer<QQuickItem>>& found)
{
    if (item->objectName().startsWith(prefix)) {
        found.emplace_back(item);
        return;
    }
    for (QQuickItem* child : item->childItems())
        collectRows(child, prefix, found);
}

// The delegates a list view (any Flickable) has made now: the items below
// its content whose object names start with `prefix`, the outermost of
// each. Held by QPointer, so a delegate destroyed since reads null and a
// new one at a freed one's address is not taken for it.
inline std::vector<QPointer<QQuickItem>> delegatesOf(QQuickItem* list, const QString& prefix)
{
    std::vector<QPointer<QQuickItem>> found;
    if (auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr)
        collectRows(content, prefix, found);
    return found;
}

// How many of `now` are not among `before`: the delegates made since.
inline int newDelegates(const std::vector<QPointer<QQuickItem>>& before, const std::vector<QPointer<QQuickItem>>& now)
{
    int made = 0;
    for (const QPointer<QQuickItem>& item : now) {
        const bool known = std::any_of(
            before.begin(), before.end(), [&](const QPointer<QQuickItem>& old) { return old && old == item; });
        made += known ? 0 : 1;
    }
    return made;
}

// How many of `before` are gone.
inline int lostDelegates(const std::vector<QPointer<QQuickItem>>& before)
{
    return static_cast<int>(
        std::count_if(before.begin(), before.end(), [](const QPointer<QQuickItem>& old) { return !old; }));
}

// The first row of a list view the reader sees from its top edge down, past
// a header or the spacing between rows; -1 when none is in view.
inline int firstRowInView(QQuickItem* list)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    const qreal x = list->property("contentX").toReal() + list->width() / 2;
    const qreal top = list->property("contentY").toReal();
    for (qreal dy = 1; dy < list->height(); ++dy) {
        int row = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, x), Q_ARG(qreal, top + dy));
        if (row >= 0)
            return row;
    }
    return -1;
}

// The object name of row `row`'s delegate, or of the first shown item in it
// whose name starts with `prefix`: the record it shows, where names carry
// it.
inline std::string rowName(QQuickItem* list, int row, const QString& prefix)
{
    QQuickItem* delegate = nullptr;
    if (row >= 0)
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, row));
    QQuickItem* named = shownNamedIn(delegate, prefix);
    return named ? named->objectName().toStdString() : std::string();
}

// Where a list view stands: its scroll offset, the row at its top and that
// row's name, and the delegates it holds.
struct ListPlace {
    qreal contentY = 0;
    int topRow = -1;
    std::string topName;
    std::vector<QPointer<QQuickItem>> delegates;
};

inline ListPlace placeOf(QQuickItem* list, const QString& delegatePrefix)
{
    const int top = firstRowInView(list);
    return {list->property("contentY").toReal(), top, rowName(list, top, delegatePrefix),
        delegatesOf(list, delegatePrefix)};
}

// Scrolls row `row` to the list's top, and waits for the rows around it.
inline void scrollToRow(QQuickItem* list, int row)
{
    // 0: ListView.Beginning.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    spin(std::chrono::milliseconds(50));
}

// Scrolls to halfway between the list's top and its end, on a whole pixel
// (a relayout puts a list standing between two back on one), and waits
// for the rows beyond the edges, which are made a moment later.
inline void scrollToMiddle(QQuickItem* list)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    const qreal top = list->property("originY").toReal();
    const qreal end = top + list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", std::round(top + (end - top) / 2));
    QMetaObject::invokeMethod(list, "forceLayout");
    spin(std::chrono::milliseconds(200));
}

// Something done to a list read partway down, handed the row on top.
struct ListStep {
    const char* what;
    std::function<void(int topRow)> act;
};

// Runs `act` (handed the row on top) on a list scrolled down from its top,
// then checks the list kept its place: the same row, showing the same
// record, on top at the same offset, and at most one delegate made or lost.
inline void expectKeepsPlace(
    QQuickItem* list, const QString& delegatePrefix, const std::function<void(int topRow)>& act)
{
    const ListPlace before = placeOf(list, delegatePrefix);
    ASSERT_GE(before.topRow, 0);
    ASSERT_GT(before.contentY, list->property("originY").toReal());
    act(before.topRow);
    spin(std::chrono::milliseconds(100));
    const ListPlace after = placeOf(list, delegatePrefix);
    EXPECT_EQ(after.topRow, before.topRow);
    EXPECT_EQ(after.topName, before.topName);
    EXPECT_EQ(after.contentY, before.contentY);
    EXPECT_LE(newDelegates(before.delegates, after.delegates), 1);
    EXPECT_LE(lostDelegates(before.delegates), 1);
}

// expectKeepsPlace for each step in turn, each named in its failures.
inline void expectKeepsPlaceThrough(QQuickItem* list, const QString& delegatePrefix, std::span<const ListStep> steps)
{
    for (const ListStep& step : steps) {
        SCOPED_TRACE(step.what);
        expectKeepsPlace(list, delegatePrefix, step.act);
    }
}

} // namespace testing_support
