#pragma once

#include <functional>

class DbSession;

// How a file reaches the current schema version. The opener calls onCreate for a new
// file (stored version 0), inside one transaction that also stores the current version, and
// onUpgrade(from, to) for any other version that differs, higher ones included; then it
// stores the current version. Both run before the
// statement that opened the file, with raw statements that announce nothing. onOpen then
// runs at every open of a file that is not of a newer version, for what each open must
// make sure of.
struct DatabaseMigration {
    std::function<void(DbSession&)> onCreate;
    std::function<void(DbSession&, int from, int to)> onUpgrade;
    std::function<void(DbSession&)> onOpen{};
};
