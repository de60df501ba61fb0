/*
 * Draws new pairing and recovery codes and brings typed ones to one form for comparing. Both
 * generators share drawSymbol(), and each kind of code has its own normaliser, because a recovery
 * code loses its dashes while a pairing code keeps inner characters.
 */
#include "core/utils/sync_codes.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>

namespace {
// The bound 32 must stay the number of symbols in kCodeAlphabet: a larger one could pick the
// terminating zero, a smaller one would leave symbols out.
QChar drawSymbol() {
    // The system generator is the platform's secure source; bounded() draws uniformly.
    return QChar::fromLatin1(kCodeAlphabet[QRandomGenerator::system()->bounded(32)]);
}
}  // namespace

QString generateSyncCode() {
    QString code;
    code.reserve(kSyncCodeLength);
    for (int i = 0; i < kSyncCodeLength; ++i) code.append(drawSymbol());
    return code;
}

bool isPlaceholderOrMissingSyncCode(const std::optional<QString>& code) {
    // No code becomes empty text here, so it meets the same test as blank input.
    const QString normalized = normalizePairingCodeInput(code.value_or(QString()));
    return normalized.isEmpty() || normalized == QLatin1String(kPlaceholderSyncCode);
}

QString normalizePairingCodeInput(const QString& input) { return input.trimmed().toUpper(); }

QString generateRecoveryCode() {
    const QString uuidDigits =
        QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper();
    QString code;
    // 16 symbols, 3 dashes between the groups, 1 dash before the UUID and its 32 digits make 52.
    code.reserve(52);
    for (int i = 0; i < 16; ++i) {
        // Puts a dash before symbols 4, 8 and 12, counted from 0.
        if (i > 0 && i % 4 == 0) code.append(QLatin1Char('-'));
        code.append(drawSymbol());
    }
    return code + QLatin1Char('-') + uuidDigits;
}

QString normalizeRecoveryCodeInput(const QString& input) {
    // Upper-casing comes first, as the filter below would drop lower-case letters.
    const QString upper = input.toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) out.append(c);
    }
    return out;
}

QString recoveryCodeSha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
