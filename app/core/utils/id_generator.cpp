#include "core/utils/id_generator.h"

#include <QUuid>

QString generateUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }
