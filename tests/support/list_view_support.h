#pragma once

// Reading a screen's list model as rows, counting what it tells its views,
// and checking that a list view keeps its place and its delegates.

#include "support/test_support.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// How often a model told its views of each kind of change since made.
class ModelAnnouncements {
public:
    explicit ModelAnnouncements(const QAbstractItemModel* model)
    {
        const auto count = [this](int& n) { return [&n] { ++n; }; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_, count(inserts));
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context_, count(removals));
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &context_, count(moves));
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context_, count(changes));
        QObject::connect(model, &QAbstractItemModel::modelReset, &context_, count(resets));
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &context_, count(resets));
    }
    int inserts = 0;
    int removals = 0;
    int moves = 0;
    int changes = 0;
    int resets = 0;
    int total() const { return inserts + removals + moves + changes + resets; }

private:
    QObject context_;
};

// A list view's delegates by the objectName they start with, as now
// created.
inline std::vector<QPointer<QQuickItem>> delegatesOf(QQuickItem* list, const QString& prefix)
{
    std::vector<QPointer<QQuickItem>> found;
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return found;
    for (QQuickItem* item : content->childItems())
        if (item->objectName().startsWith(prefix))
            found.emplace_back(item);
    return found;
}

// Where a list view stands: its scroll offset, the row at its top, and the
// delegates it holds.
struct ListPlace {
    qreal contentY = 0;
    int topRow = -1;
    std::vector<QPointer<QQuickItem>> delegates;
};

// The first row seen from the list's top edge down, past a header or the
// spacing between rows; -1 when none is in view.
inline int topRowOf(QQuickItem* list)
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

inline ListPlace placeOf(QQuickItem* list, const QString& delegatePrefix)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    return {list->property("contentY").toReal(), topRowOf(list), delegatesOf(list, delegatePrefix)};
}

// Scrolls to halfway between the list's top and its end, and waits for
// the rows beyond the edges, which are made a moment later.
inline void scrollToMiddle(QQuickItem* list)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    const qreal top = list->property("originY").toReal();
    const qreal end = top + list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", top + (end - top) / 2);
    QMetaObject::invokeMethod(list, "forceLayout");
    spin(std::chrono::milliseconds(200));
}

// The delegates `now` holds that `before` did not: those made since.
inline int newDelegates(const ListPlace& before, const std::vector<QPointer<QQuickItem>>& now)
{
    int made = 0;
    for (const QPointer<QQuickItem>& item : now) {
        bool known = false;
        for (const QPointer<QQuickItem>& old : before.delegates)
            known = known || (old && old == item);
        made += known ? 0 : 1;
    }
    return made;
}

// How many of `before`'s delegates are gone.
inline int lostDelegates(const ListPlace& before)
{
    int lost = 0;
    for (const QPointer<QQuickItem>& old : before.delegates)
        lost += old ? 0 : 1;
    return lost;
}

// Something done to a list read halfway down, handed the row on top.
struct ListStep {
    const char* what;
    std::function<void(int topRow)> act;
};

// Runs `act` (handed the row on top) on a list scrolled down from its top,
// then checks the list kept its place: the same row on top at the same
// offset, and at most one delegate made or lost.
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
    EXPECT_NEAR(after.contentY, before.contentY, 1);
    EXPECT_LE(newDelegates(before, after.delegates), 1);
    EXPECT_LE(lostDelegates(before), 1);
}

} // namespace testing_support
