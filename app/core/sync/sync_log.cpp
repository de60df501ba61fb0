#include "core/sync/sync_log.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>

Q_LOGGING_CATEGORY(tallymarSyncLog, "tallymar.sync")

namespace {

constexpr int kPreviewLength = 220;
// Shorter values are no secret worth hunting for, and would blank out ordinary words.
constexpr int kShortestKnownSecret = 4;

// The keys whose values are secrets: the codes, tokens and PINs themselves and every
// digest or salt of one (a salt with its digest gives a short PIN back offline), under any
// name that holds one of those words ("staff_pin", "new_pin", "salt_value").
QString secretKeys() {
    return QStringLiteral(
        "(?:[A-Za-z0-9_-]*(?:sync_code|pairing_code|recovery_code|pin|password|secret|token|"
        "hash|salt|digest)[A-Za-z0-9_-]*|auth|authorization)");
}

const QRegularExpression& jsonSecretPattern() {
    // A quoted value (also one cut off at the end of the text), an array of any depth (every
    // item, also one cut off) or a bare value.
    static const QRegularExpression pattern(
        QStringLiteral("(\"") + secretKeys() +
            QStringLiteral(
                R"PATTERN("\s*:\s*)(?:"(?:[^"\\]|\\.)*(?:"|$))PATTERN"
                R"PATTERN(|(?<items>\[(?:[^\[\]"]++|"(?:[^"\\]|\\.)*+(?:"|$)|(?&items))*+(?:\]|$)))PATTERN"
                R"PATTERN(|[^,}\]\s]+))PATTERN"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The same inside a JSON string: a body that an error message quotes, its quotes escaped
// (`"error":"bad body {\"pin\":\"4321\"}"`), once or more deeply. The run of backslashes
// before the key's quotes is the one before the value's.
const QRegularExpression& escapedJsonSecretPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"PATTERN(((\\+)")PATTERN") + secretKeys() +
            QStringLiteral(
                R"PATTERN(\2"\s*:\s*)(?:\2".*?(?:(?<!\\)\2"|$))PATTERN"
                R"PATTERN(|(?<escapedItems>\[(?:[^\[\]]++|(?&escapedItems))*+(?:\]|$)))PATTERN"
                R"PATTERN(|[^,}\]\s\\]+))PATTERN"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression& formSecretPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b()") + secretKeys() + QStringLiteral(R"PATTERN(=)[^&\s"']*)PATTERN"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& headerSecretPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"PATTERN((x-tallymar-sync-code\s*[:=]\s*)\S+)PATTERN"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Codes and digests an answer may hold without a key: a recovery code in any of the forms
// the app reads as one (its symbols in order, any letter case, anything but letters and
// digits between them, the id part dashed as a UUID too), a SHA-1 or SHA-256 digest in
// hexadecimal, a digest or token in base64 (a run of 27 or more of its symbols mixing
// digits or signs with both letter cases), and a bearer or basic credential.
const QRegularExpression& bareSecretPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"PATTERN((?<![A-Za-z0-9])(?:[A-HJ-NP-Z2-9][^A-Za-z0-9]{0,3}){16})PATTERN"
            R"PATTERN((?:[0-9A-F][^A-Za-z0-9]{0,3}){31}[0-9A-F](?![A-Za-z0-9]))PATTERN"
            R"PATTERN(|(?<![A-Za-z0-9])(?:[0-9A-F]{64}|[0-9A-F]{40})(?![A-Za-z0-9]))PATTERN"
            R"PATTERN(|(?-i)(?<![A-Za-z0-9+/=])(?=[A-Za-z0-9+/]*[0-9+/])(?=[A-Za-z0-9+/]*[a-z]))PATTERN"
            R"PATTERN((?=[A-Za-z0-9+/]*[A-Z])[A-Za-z0-9+/]{27,}={0,2}(?![A-Za-z0-9+/=]))PATTERN"
            R"PATTERN(|(?i)\b(?:bearer|basic)\s+[A-Za-z0-9._~+/=-]+)PATTERN"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The known secret in every form the app reads as the same code: its letters and digits in
// order, in any letter case, with anything but letters and digits (blanks, dashes,
// underscores, dots) between any two.
QRegularExpression knownSecretPattern(const QString& secret) {
    QStringList symbols;
    for (const QChar c : secret) {
        if (c.isLetterOrNumber()) symbols << QRegularExpression::escape(QString(c));
    }
    if (symbols.size() < kShortestKnownSecret) return {};
    return QRegularExpression(symbols.join(QStringLiteral(R"([^A-Za-z0-9]{0,3})")),
                              QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

SyncLogSink debugConsoleSyncLog() {
    return [](const QString& line) {
        qCDebug(tallymarSyncLog).noquote() << QStringLiteral("[SyncService] ") + line;
    };
}

QString redactSyncSecrets(const QString& text, const QStringList& knownSecrets) {
    // A recovery code before the pairing code that may begin it.
    QString out = text;
    out.replace(bareSecretPattern(), QStringLiteral("***"));
    // The longest first: a pairing code may begin a recovery code, and hiding it first
    // would leave the rest of the recovery code to be read.
    QStringList secrets = knownSecrets;
    std::stable_sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) {
        return a.trimmed().size() > b.trimmed().size();
    });
    for (const QString& secret : secrets) {
        const QString trimmed = secret.trimmed();
        if (trimmed.size() >= kShortestKnownSecret) {
            out.replace(trimmed, QStringLiteral("***"), Qt::CaseInsensitive);
        }
        const QRegularExpression forms = knownSecretPattern(trimmed);
        if (forms.isValid() && !forms.pattern().isEmpty()) {
            out.replace(forms, QStringLiteral("***"));
        }
    }
    out.replace(escapedJsonSecretPattern(), QStringLiteral("\\1\\2\"***\\2\""));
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
