#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

// How much of a script's answer the engine reads before it gives up on the exchange, and
// whether the answer is JSON (and so checked for its nesting before anything parses it).
// A pull page of 400 changes or a policy answer is small; only the snapshot of a whole
// business may be large, and it is read as it arrives.
struct SyncAnswerLimit {
    qint64 maxBytes;
    bool json;
};

SyncAnswerLimit syncAnswerLimit(const QString& script);
// The limit of an answer of the script that is kept in memory whole rather than handed on
// as it arrives: the script's own, at most 16 MiB.
qint64 syncHeldAnswerLimit(const QString& script);
// The script a request goes to: the last segment of its path ("sync_pull.php").
QString syncScriptName(const QUrl& url);
