#pragma once

#include <QAbstractListModel>
#include <QString>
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

    // Rows are keyed by the value of `keyField`.
    explicit RecordListModel(const QString& keyField, QObject* parent = nullptr);
    explicit RecordListModel(KeyOf keyOf, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QVariantList& rows() const { return rows_; }
    Q_INVOKABLE QVariantMap get(int row) const;

    // Makes the model show `rows`, in their order. Rows without a key, or
    // with a key seen before in the same list, are told apart by position.
    void setRows(const QVariantList& rows);
    void clear() { setRows({}); }

Q_SIGNALS:
    void countChanged();

private:
    QString keyAt(const QVariantList& rows, int row) const;
    QStringList keysOf(const QVariantList& rows) const;

    KeyOf keyOf_;
    QVariantList rows_;
    QStringList keys_;
};

} // namespace quorval
