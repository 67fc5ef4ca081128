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
    return role == RowRole ? rowAt(index.row()) : QVariant();
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {{RowRole, QByteArrayLiteral("modelData")}};
}

const QVariant& RecordListModel::rowAt(int row) const
{
    QVariant& shown = rows_[row];
    // While a new list is applied, a row from the walk on may still be an
    // old one, which the new list's build would make wrongly.
    if (!shown.isValid() && build_ && (settledBelow_ < 0 || row < settledBelow_))
        shown = build_(row);
    return shown;
}

const QVariantList& RecordListModel::rows() const
{
    for (int i = 0; i < count(); ++i)
        rowAt(i);
    return rows_;
}

QVariantMap RecordListModel::get(int row) const
{
    return row >= 0 && row < count() ? rowAt(row).toMap() : QVariantMap();
}

QStringList RecordListModel::distinctKeys(QStringList keys) const
{
    // A key that is empty or repeats stands for its position, so such rows
    // still match one for one and never alias another row.
    QSet<QString> seen;
    seen.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).isEmpty() || seen.contains(keys.at(i)))
            keys[i] = QStringLiteral("\x1f#%1").arg(i);
        seen.insert(keys.at(i));
    }
    return keys;
}

void RecordListModel::setRows(const QVariantList& rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    for (const QVariant& row : rows)
        keys.append(keyOf_(row.toMap()));
    build_ = {};
    stamps_.clear();
    apply(
        distinctKeys(std::move(keys)), [&](int current, int wanted) { return rows_.at(current) == rows.at(wanted); },
        [&](int current, int wanted) { rows_[current] = rows.at(wanted); },
        [&](int wanted) { return rows.at(wanted); });
}

void RecordListModel::setLazyRows(const QStringList& keys, const QList<quint64>& stamps, Build build)
{
    Q_ASSERT(keys.size() == stamps.size());
    // Rows fed whole before have no stamp: each of them counts as changed.
    const bool unstamped = stamps_.size() != keys_.size();
    if (unstamped)
        stamps_ = QList<quint64>(keys_.size(), 0);
    build_ = std::move(build);
    apply(
        distinctKeys(keys),
        [&](int current, int wanted) { return !unstamped && stamps_.at(current) == stamps.at(wanted); },
        [&](int current, int wanted) {
            stamps_[current] = stamps.at(wanted);
            rows_[current] = QVariant();
        },
        [&](int wanted) {
            stamps_.insert(qsizetype(wanted), stamps.at(wanted));
            return QVariant();
        });
    // Rows kept unchanged stay as made; they moved with their keys.
}

void RecordListModel::rebuildAll()
{
    if (!build_ || count() == 0)
        return;
    rows_.fill(QVariant());
    Q_EMIT dataChanged(index(0), index(count() - 1), {RowRole});
}

void RecordListModel::apply(const QStringList& keys, const std::function<bool(int, int)>& same,
    const std::function<void(int, int)>& take, const std::function<QVariant(int)>& made)
{
    const int countBefore = count();
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    const bool stamped = !stamps_.isEmpty() || build_;
    settledBelow_ = 0;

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
        if (stamped)
            stamps_.erase(stamps_.begin() + first, stamps_.begin() + i + 1);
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
        settledBelow_ = i;
        const auto found = position.constFind(keys.at(i));
        if (found == position.cend()) {
            // A run of new rows is one insert.
            int last = i;
            while (last + 1 < keys.size() && !position.contains(keys.at(last + 1)))
                ++last;
            flushChanged();
            beginInsertRows({}, i, last);
            for (int j = i; j <= last; ++j) {
                rows_.insert(j, made(j));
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
            if (stamped)
                stamps_.move(at, i);
            endMoveRows();
            reindex(i, at);
        }
        if (!same(i, i)) {
            take(i, i);
            if (changedFirst < 0)
                changedFirst = i;
            changedLast = i;
        } else {
            flushChanged();
        }
        ++i;
    }
    settledBelow_ = -1;
    flushChanged();

    if (count() != countBefore)
        Q_EMIT countChanged();
}

} // namespace quorval
