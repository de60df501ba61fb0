#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Where the engine's trace goes: the debug console only, never the app's log file.
using SyncLogSink = std::function<void(const QString& line)>;

// Prints "[SyncService] <line>" as a debug message of the category "tallymar.sync".
SyncLogSink debugConsoleSyncLog();

// The text with the values of "sync_code", "token" and "recovery_code" replaced by "***",
// in JSON ("key": value) and in form or query text (key=value), and every occurrence of
// the given secrets (the sync code a request carried) as well: server answers may echo
// them anywhere.
QString redactSyncSecrets(const QString& text, const QStringList& knownSecrets = {});

// The redacted body with every run of white space made one blank, trimmed, and cut to
// 220 characters followed by "..." when longer.
QString syncBodyPreview(const QString& body, const QStringList& knownSecrets = {});

// "<label> status=<status> body_length=<length>", with " body_preview=\"<preview>\""
// appended for a status outside 200 to 299.
QString syncHttpResponseLogLine(const QString& label, const QString& body, int status,
                                const QStringList& knownSecrets = {});
