#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include "core/database/app_database.h"
#include "core/database/shop_file_layout.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "support/database_fixture.h"

// Real files of the shop at older versions, for the upgrade tests.

// Writes the SQL fixture of an older version into a new file at path.
inline void writeFixture(int version, const QString& path) {
    QFile file(
        QStringLiteral(TALLYMAR_TEST_SOURCE_DIR "/data/migrations/fixtures/v%1.sql").arg(version));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // One transaction: the file is written with a single sync.
    SqliteConnection::open(path)->execute("BEGIN;" + QString::fromUtf8(file.readAll()) + "COMMIT;");
}

// A file of `version` from 30 on, where no SQL fixture is kept: a new file of today's without
// the tables that came after the version, stamped with it.
inline void writeTodaysFileAt(int version, const QString& path) {
    {
        DatabaseFixture made;
        await(made.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
        made.db.reset();
        ASSERT_TRUE(QFile::copy(made.path, path));
    }
    auto c = SqliteConnection::open(path);
    for (const TablesOfVersion& line : tablesByVersion()) {
        if (line.version <= version) continue;
        for (const char* table : line.tables) c->execute(QStringLiteral("DROP TABLE ") + table);
    }
    c->setUserVersion(version);
}
