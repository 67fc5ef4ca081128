#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace quorval {

// A list of records as its views show them, one map per row, each row known
// by its key. A new list is applied as the few changes that turn the old
// rows into it: an equal list announces nothing, a new row is one insert, a
// changed one one data change, a reordered one a move. The views' delegates
// therefore live on across refreshes and a change of language, and a list
// view keeps its place.
//
// Delegates read their row as `modelData`, as they did from a plain list.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using KeyOf = std::function<QString(const QVariantMap& row)>;
    using Build = std::function<QVariantMap(int row)>;

    // Rows are keyed by the value of `keyField`.
    explicit RecordListModel(const QString& keyField, QObject* parent = nullptr);
    explicit RecordListModel(KeyOf keyOf, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(keys_.size()); }
    // Every row, built now where a lazy list has not built it yet.
    const QVariantList& rows() const;
    Q_INVOKABLE QVariantMap get(int row) const;

    // Makes the model show `rows`, in their order. Rows without a key, or
    // with a key seen before in the same list, are told apart by position.
    void setRows(const QVariantList& rows);
    void clear() { setRows({}); }

    // The same for a long list whose rows cost to make: `keys` say which
    // rows there are and `stamps` (a value that changes whenever its row
    // would) which changed; `build(i)` makes row i of this list when a view
    // first reads it, and only then.
    void setLazyRows(const QStringList& keys, const QList<quint64>& stamps, Build build);
    // Every row of a lazy list is made again at its next read, told as one
    // change of all rows: for texts that follow the language or the time.
    void rebuildAll();

Q_SIGNALS:
    void countChanged();

private:
    QStringList distinctKeys(QStringList keys) const;
    // Turns the rows into the list of `keys`: `same(current, wanted)` says
    // whether a kept row is unchanged, `take(current, wanted)` updates it,
    // and `made(wanted)` is a new row.
    void apply(const QStringList& keys, const std::function<bool(int, int)>& same,
        const std::function<void(int, int)>& take, const std::function<QVariant(int)>& made);
    const QVariant& rowAt(int row) const;

    KeyOf keyOf_;
    QStringList keys_;
    // Rows as shown; in a lazy list an invalid entry is a row not made yet.
    mutable QVariantList rows_;
    QList<quint64> stamps_;
    Build build_;
    // While a list is applied, the rows below this index are final; -1
    // otherwise.
    int settledBelow_ = -1;
};

} // namespace quorval
