#include "core/utils/id_generator.h"

#include <QUuid>

namespace {

// Fixed for good: every id made from it changes with it.
const QUuid kEventNamespace(QStringLiteral("{6f1d2c4e-8a3b-4c57-9e21-0d4b7a5f3c18}"));

}  // namespace

QString generateUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QString eventRowId(const QString& kind, const QStringList& parts) {
    // The parts are ids (UUIDs or numbers), which never hold the separator.
    const QString name = kind + QLatin1Char('\n') + parts.join(QLatin1Char('\n'));
    return QUuid::createUuidV5(kEventNamespace, name).toString(QUuid::WithoutBraces).toLower();
}
