#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

// What a typed write announces to the watched queries: a table and how it changed.
enum class UpdateKind { insert, update, deletion };

struct TableUpdate {
    QString table;
    // None matches every widening rule of the table (a manual "something changed").
    std::optional<UpdateKind> kind;

    bool operator==(const TableUpdate&) const = default;
    bool operator<(const TableUpdate& other) const {
        if (table != other.table) return table < other.table;
        return kind < other.kind;
    }
};

using TableUpdates = std::set<TableUpdate>;

// One fixed relation rule: a change of `kind` on `onTable` also changes `affectedTable`
// with `affectedKind`. ON DELETE CASCADE gives a delete rule, SET NULL an update rule.
struct TableUpdateRule {
    const char* onTable;
    UpdateKind kind;
    const char* affectedTable;
    UpdateKind affectedKind;
};

// The 18 rules of the schema's relations.
const std::vector<TableUpdateRule>& tableUpdateRules();

// Widens announced updates along the rules until nothing new follows.
TableUpdates widenTableUpdates(const std::vector<TableUpdate>& announced);

// True when any update names one of the tables.
bool touchesAnyTable(const TableUpdates& updates, const QStringList& tables);
