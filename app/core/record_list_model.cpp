#include "core/record_list_model.h"

#include <QHash>
#include <QSet>

namespace quorval {

RecordListModel::RecordListModel(const QString& keyField, QObject* parent)
    : RecordListModel(KeyOf([keyField](const QVariantMap& row) { return row.value(keyField).toString(); }), parent)
{
}

RecordListModel::RecordListModel(KeyOf keyOf, QObject* parent)
    : QAbstractListModel(parent)
    , keyOf_(std::move(keyOf))
{
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return role == RowRole ? rows_.at(index.row()) : QVariant();
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {{RowRole, QByteArrayLiteral("modelData")}};
}

QVariantMap RecordListModel::get(int row) const
{
    return row >= 0 && row < count() ? rows_.at(row).toMap() : QVariantMap();
}

QStringList RecordListModel::keysOf(const QVariantList& rows) const
{
    // A key that is empty or repeats stands for its position, so such rows
    // still match one for one and never alias another row.
    QStringList keys;
    keys.reserve(rows.size());
    QSet<QString> seen;
    seen.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QString key = keyOf_(rows.at(i).toMap());
        if (key.isEmpty() || seen.contains(key))
            key = QStringLiteral("\x1f#%1").arg(i);
        seen.insert(key);
        keys.append(std::move(key));
    }
    return keys;
}

void RecordListModel::setRows(const QVariantList& rows)
{
    const int countBefore = count();
    const QStringList keys = keysOf(rows);
    const QSet<QString> wanted(keys.cbegin(), keys.cend());

    // Rows that go, in runs from the end so the indexes ahead stay true.
    for (int i = count() - 1; i >= 0;) {
        if (wanted.contains(keys_.at(i))) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(keys_.at(first - 1)))
            --first;
        beginRemoveRows({}, first, i);
        rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
        keys_.erase(keys_.begin() + first, keys_.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Every row left is wanted; walk the new order, moving, inserting and
    // updating in place. Where each remaining key sits now, for the moves.
    QHash<QString, int> position;
    position.reserve(keys_.size());
    for (int i = 0; i < keys_.size(); ++i)
        position.insert(keys_.at(i), i);
    const auto reindex = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            position[keys_.at(i)] = i;
    };

    int changedFirst = -1;
    int changedLast = -1;
    const auto flushChanged = [&] {
        if (changedFirst < 0)
            return;
        Q_EMIT dataChanged(index(changedFirst), index(changedLast), {RowRole});
        changedFirst = changedLast = -1;
    };

    for (int i = 0; i < keys.size();) {
        const auto found = position.constFind(keys.at(i));
        if (found == position.cend()) {
            // A run of new rows is one insert.
            int last = i;
            while (last + 1 < keys.size() && !position.contains(keys.at(last + 1)))
                ++last;
            flushChanged();
            beginInsertRows({}, i, last);
            for (int j = i; j <= last; ++j) {
                rows_.insert(j, rows.at(j));
                keys_.insert(j, keys.at(j));
            }
            endInsertRows();
            reindex(i, int(keys_.size()) - 1);
            i = last + 1;
            continue;
        }
        const int at = found.value();
        if (at != i) {
            flushChanged();
            // Rows before i are final, so the row comes from further down.
            beginMoveRows({}, at, at, {}, i);
            rows_.move(at, i);
            keys_.move(at, i);
            endMoveRows();
            reindex(i, at);
        }
        if (rows_.at(i) != rows.at(i)) {
            rows_[i] = rows.at(i);
            if (changedFirst < 0)
                changedFirst = i;
            changedLast = i;
        } else {
            flushChanged();
        }
        ++i;
    }
    flushChanged();

    if (count() != countBefore)
        Q_EMIT countChanged();
}

} // namespace quorval
