#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// An index of our own, beside the ones SQLite makes for primary keys and UNIQUE
// constraints. Named idx_<table>_<columns>; a partial one holds only the rows its
// condition admits, and a query uses it only when its own WHERE repeats that condition.
struct SecondaryIndex {
    QString table;
    QStringList columns;
    QString where;  // empty: every row

    QString name() const;
    QString createStatement() const;
};

// The fixed set, chosen from what the hot queries filter and order by: the lines and
// payments of a sale, a business's sales and stock journal by time, a product's stock
// journal, the expenses by date, the sales that still owe money, the products' stock, the
// rows the sync has yet to push, and the kitchen's items not yet completed.
const std::vector<SecondaryIndex>& secondaryIndexes();

// Indexes of earlier versions that a wider one of the set has replaced.
const QStringList& retiredSecondaryIndexes();

// Drops the retired indexes and creates every index that is missing. Run after the
// creation or upgrade of the tables and at each open, so a file made before an index
// existed gains it; an index is the only thing this adds to a file.
void createSecondaryIndexes(DbSession& session);
