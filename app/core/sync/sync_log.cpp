#include "core/sync/sync_log.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(tallymarSyncLog, "tallymar.sync")

namespace {

constexpr int kPreviewLength = 220;
// Shorter values are no secret worth hunting for, and would blank out ordinary words.
constexpr int kShortestKnownSecret = 4;

const QRegularExpression& jsonSecretPattern() {
    // A quoted value (also one cut off at the end of the text) or a bare one.
    static const QRegularExpression pattern(QStringLiteral(
        R"PATTERN(("(?:sync_code|token|recovery_code)"\s*:\s*)(?:"(?:[^"\\]|\\.)*(?:"|$)|[^,}\]\s]+))PATTERN"));
    return pattern;
}

const QRegularExpression& formSecretPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"PATTERN(\b((?:sync_code|token|recovery_code)=)[^&\s"']*)PATTERN"));
    return pattern;
}

const QRegularExpression& headerSecretPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"PATTERN((x-tallymar-sync-code\s*[:=]\s*)\S+)PATTERN"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

SyncLogSink debugConsoleSyncLog() {
    return [](const QString& line) {
        qCDebug(tallymarSyncLog).noquote() << QStringLiteral("[SyncService] ") + line;
    };
}

QString redactSyncSecrets(const QString& text, const QStringList& knownSecrets) {
    QString out = text;
    for (const QString& secret : knownSecrets) {
        const QString trimmed = secret.trimmed();
        if (trimmed.size() >= kShortestKnownSecret) {
            out.replace(trimmed, QStringLiteral("***"), Qt::CaseInsensitive);
        }
    }
    out.replace(jsonSecretPattern(), QStringLiteral("\\1\"***\""));
    out.replace(formSecretPattern(), QStringLiteral("\\1***"));
    out.replace(headerSecretPattern(), QStringLiteral("\\1***"));
    return out;
}

QString syncBodyPreview(const QString& body, const QStringList& knownSecrets) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString preview = redactSyncSecrets(body, knownSecrets);
    preview.replace(whitespace, QStringLiteral(" "));
    preview = preview.trimmed();
    if (preview.size() > kPreviewLength) preview = preview.left(kPreviewLength) + "...";
    return preview;
}

QString syncHttpResponseLogLine(const QString& label, const QString& body, int status,
                                const QStringList& knownSecrets) {
    QString line =
        QStringLiteral("%1 status=%2 body_length=%3").arg(label).arg(status).arg(body.size());
    if (status < 200 || status > 299) {
        line += QStringLiteral(" body_preview=\"%1\"").arg(syncBodyPreview(body, knownSecrets));
    }
    return line;
}
