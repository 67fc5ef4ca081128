#pragma once

// What a list model tells its views, and where a list view stands, for the
// tests of lists that must keep the reader's place.

#include <QAbstractItemModel>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// What the views are told, in order: "insert 1-2", "remove 0-0",
// "move 3>0", "change 1-1", "reset".
class Announcements {
public:
    explicit Announcements(QAbstractItemModel* model)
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

private:
    static std::string range(const char* kind, int first, int last)
    {
        return std::string(kind) + " " + std::to_string(first) + "-" + std::to_string(last);
    }
    QObject context_;
};

// The row of a list view at the top of what it shows; -1 in a gap.
inline int firstVisibleRow(QQuickItem* list)
{
    int row = -1;
    const qreal x = list->property("contentX").toReal() + list->width() / 2;
    const qreal y = list->property("contentY").toReal() + 1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, x), Q_ARG(qreal, y));
    return row;
}

// The delegates a list view holds now, by the start of their object name.
inline QList<QQuickItem*> delegatesOf(QQuickItem* list, const QString& keyStart)
{
    QList<QQuickItem*> found;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName().startsWith(keyStart)) {
            found.append(item);
            return;
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    if (auto* content = list->property("contentItem").value<QQuickItem*>())
        walk(content);
    return found;
}

// Marks the delegates held now, so that newDelegates counts only those
// made later (a new one may reuse a freed one's address).
inline void markDelegates(QQuickItem* list, const QString& keyStart)
{
    for (QQuickItem* item : delegatesOf(list, keyStart))
        item->setProperty("_testSeenBefore", true);
}
inline int newDelegates(QQuickItem* list, const QString& keyStart)
{
    int made = 0;
    for (QQuickItem* item : delegatesOf(list, keyStart))
        made += item->property("_testSeenBefore").toBool() ? 0 : 1;
    return made;
}

} // namespace testing_support
