// A till's run of the app that makes one edit and ends, before any pass of its sync engine:
// the passes come in the next run, as on a till closed or restarted between its edits and
// their push.
//
//   reliability_till_edit_child <database file> <preferences file> <statement>
//
// Runs the statement as one job on the file, closes the database and prints "edited".

#include <QCoreApplication>
#include <cstdio>

#include "core/database/app_database.h"
#include "support/future_waits.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: reliability_till_edit_child <database> <preferences> <statement>\n",
                   stderr);
        return 2;
    }
    const QString statement = QString::fromLocal8Bit(argv[3]);
    try {
        AppDatabase db(QString::fromLocal8Bit(argv[1]),
                       std::make_shared<PreferencesStore>(QString::fromLocal8Bit(argv[2])));
        await(db.run([statement](DbSession& s) { s.execute(statement); }));
        db.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "edit failed: %s\n", e.what());
        return 1;
    }
    std::fputs("edited\n", stdout);
    return 0;
}
