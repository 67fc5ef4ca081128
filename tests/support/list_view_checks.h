#pragma once

// What a list model tells its views, and where a list view stands: for the
// tests that a refresh keeps a list's delegates and its reader's place.

#include <QAbstractItemModel>
#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace testing_support {

// The announcements a model makes, in order: "insert 1-2", "remove 0-0",
// "move 3>0", "change 1-1", "reset".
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

private:
    static std::string range(const char* kind, int first, int last)
    {
        return std::string(kind) + " " + std::to_string(first) + "-" + std::to_string(last);
    }
    QObject context_;
};

inline void collectRows(QQuickItem* item, const QString& prefix, std::vector<QQuickItem*>& found)
{
    if (item->objectName().startsWith(prefix)) {
        found.push_back(item);
        return;
    }
    for (QQuickItem* child : item->childItems())
        collectRows(child, prefix, found);
}

// The rows a list view (any Flickable) has made now: the items below its
// content whose object names start with `prefix`.
inline std::vector<QQuickItem*> rowsMade(QQuickItem* list, const QString& prefix)
{
    std::vector<QQuickItem*> found;
    if (auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr)
        collectRows(content, prefix, found);
    return found;
}

// How many of `now` are not among `before`: the rows made anew.
inline int rowsMadeAnew(const std::vector<QQuickItem*>& before, const std::vector<QQuickItem*>& now)
{
    int fresh = 0;
    for (QQuickItem* item : now)
        fresh += std::find(before.begin(), before.end(), item) == before.end() ? 1 : 0;
    return fresh;
}

// The object name of the first row the reader sees at the top of the list:
// the highest shown row whose bottom edge is below the view's top edge.
inline std::string firstRowInView(QQuickItem* list, const QString& prefix)
{
    const qreal top = list->mapToScene(QPointF(0, 0)).y();
    QString first;
    qreal best = std::numeric_limits<qreal>::max();
    for (QQuickItem* item : rowsMade(list, prefix)) {
        if (!item->isVisible() || item->height() <= 0)
            continue;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (box.bottom() > top + 0.5 && box.top() < best) {
            best = box.top();
            first = item->objectName();
        }
    }
    return first.toStdString();
}

} // namespace testing_support
