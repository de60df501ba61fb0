#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "core/services/share_service.h"

// Records every file handed to it; `fail`, when set, throws instead. It answers `savedAs`
// as the place the file went (none: nothing to confirm).
struct FakeShareService : ShareService {
    struct Shared {
        QByteArray bytes;
        QString name, type, subject;
    };
    QList<Shared> shared;
    std::function<void()> fail;
    QString savedAs;
    QString shareFile(QWidget*, const QByteArray& bytes, const QString& name, const QString& type,
                      const QString& subject, const QRect&) override {
        if (fail) fail();
        shared.append({bytes, name, type, subject});
        return savedAs;
    }
};
