#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The service log's lines as a list the views follow row by row: an append
// announces only the rows it adds and the oldest rows it drops, so a list
// view keeps its place and a new line costs one row, not a copy of all.
class ServiceLogLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the service log")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LineRole = Qt::UserRole + 1 };

    explicit ServiceLogLines(int maxLines, QObject* parent = nullptr);

    int maxLines() const { return maxLines_; }
    const QStringList& lines() const { return lines_; }
    int count() const { return int(lines_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Adds the lines at the end; beyond the limit the oldest go first.
    void append(QStringList added);
    void clear();

Q_SIGNALS:
    void countChanged();
    // After an append, once every view has taken the new rows in: a view
    // that follows the newest line can move to it now.
    void linesAppended();

private:
    int maxLines_;
    QStringList lines_;
};

} // namespace quorval
