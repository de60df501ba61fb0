#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

// Reads CSV bytes with Python's csv module, an independent parser, and gives the rows back
// (a failed read gives one row holding the error). Strict UTF-8: a byte-order mark would show
// up as the first character.
inline QList<QStringList> readCsvWithPython(const QByteArray& bytes) {
    static const char* script =
        "import csv, io, json, sys\n"
        "text = sys.stdin.buffer.read().decode('utf-8')\n"
        "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!python.waitForStarted()) return {{QStringLiteral("python3 did not start")}};
    python.write(bytes);
    python.closeWriteChannel();
    python.waitForFinished();
    if (python.exitCode() != 0) return {{QString::fromUtf8(python.readAllStandardError())}};
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}
