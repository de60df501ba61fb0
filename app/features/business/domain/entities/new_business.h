#pragma once

#include <QDateTime>
#include <QString>

#include "features/business/domain/entities/business_entity.h"

// A business as it stands before its owner changes anything: the selling settings agree with
// the defaults of the businesses table, so a business made here and one inserted with only
// its name read back alike.
BusinessEntity newBusiness(const QString& name, const QDateTime& createdAt);
