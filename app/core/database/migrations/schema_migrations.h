#pragma once

class DbSession;

// Brings a file of an older schema version to the current one, step by step: columns and
// tables that later versions introduced, new columns filled for existing rows, money
// turned from major into minor units (files before 25) and files before 10 reset.
//
// Files of version 24 and later follow the upgrade path exactly. Older files take the
// same steps with three changes that let them finish: the update triggers are made only
// once every table exists, a column is added only to a table that exists and lacks it
// (a table made later comes with its full definition), and a file before 10 skips
// straight to the reset, so no walk-in customer is seeded for a business that the reset
// then drops.
//
// The whole upgrade is one transaction that also stores the new version: a failure
// part-way leaves the file as it was, at its old version, and the next open starts over.
// A file of a newer version than `to` is left untouched.
void migrateSchema(DbSession& session, int from, int to);

// The tables whose money columns moved from major to minor units in version 25, in the
// order they are rebuilt, with those columns.
struct MoneyConversionTable {
    const char* table;
    const char* columns[7];
};
extern const MoneyConversionTable kMoneyConversionTables[6];
