/*
 * Keeps a bounded list of log lines as a Qt list model. append drops the oldest rows before it
 * inserts the new ones, and each change of lines_ sits between the matching begin and end calls
 * that views rely on.
 */
#include "connection/service_log_lines.h"

namespace quorval {

ServiceLogLines::ServiceLogLines(int maxLines, QObject* parent)
    : QAbstractListModel(parent)
    , maxLines_(maxLines)
{
}

int ServiceLogLines::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ServiceLogLines::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != LineRole)
        return {};
    return lines_.at(index.row());
}

QHash<int, QByteArray> ServiceLogLines::roleNames() const
{
    return {{LineRole, QByteArrayLiteral("line")}};
}

void ServiceLogLines::append(QStringList added)
{
    if (added.isEmpty())
        return;
    const int before = count();
    // Lines that would be dropped at once never become rows.
    if (added.size() > maxLines_)
        added.erase(added.begin(), added.end() - maxLines_);
    // With a limit of 5, 4 lines held and 3 added, the excess is 2: rows 0 and 1 go, and the new
    // lines become rows 2 to 4.
    const qsizetype excess = lines_.size() + added.size() - maxLines_;
    if (excess > 0) {
        beginRemoveRows({}, 0, int(excess) - 1);
        lines_.erase(lines_.begin(), lines_.begin() + excess);
        endRemoveRows();
    }
    const int first = count();
    beginInsertRows({}, first, first + int(added.size()) - 1);
    lines_.append(std::move(added));
    endInsertRows();
    // A full list that drops as many lines as it gains keeps its count, so only linesAppended
    // tells of the change.
    if (count() != before)
        Q_EMIT countChanged();
    Q_EMIT linesAppended();
}

void ServiceLogLines::clear()
{
    if (lines_.isEmpty())
        return;
    beginResetModel();
    lines_.clear();
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace quorval
