#pragma once

#include <QSortFilterProxyModel>

// The status message list filtered by severity: advisories and worse, warnings and worse, errors
// only, or everything. A cleared status counts as its base type.
class RdmStatusMsgFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // The choices of the filter box, in its order.
    enum Level
    {
        NoFilter,
        AdvisoryLevel,
        WarningLevel,
        ErrorLevel
    };
    // The role of the type column that holds the status type number.
    static const int StatusTypeRole = Qt::UserRole + 1;
    static const int TypeColumn = 1;

    explicit RdmStatusMsgFilterModel(QObject* parent = nullptr);

    void setLevel(int level);
    int level() const { return m_level; }
    // Whether a message of the status type passes the level.
    static bool passes(int statusType, int level);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_level = NoFilter;
};
