/*
 * Puts the salt before the PIN, so equal PINs under different salts give different digests.
 */
#include "core/utils/pin_hash.h"

#include <QCryptographicHash>

QString hashPin(const QString& pin, const QString& salt) {
    const QByteArray input = (salt + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}
