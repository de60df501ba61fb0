#pragma once

#include <QFuture>
#include <QStringList>

#include "core/sync/sync_engine.h"

// A sync engine that only records what it was asked, in order; every pass completes at once.
class CountingSyncEngine : public SyncEngine {
public:
    void start() override {}
    void stop() override {}
    void dispose() override {}
    QFuture<void> runOnce(bool) override {
        calls << QStringLiteral("runOnce");
        return QtFuture::makeReadyFuture();
    }
    void clearRetryBackoff() override { calls << QStringLiteral("clearRetryBackoff"); }
    QFuture<void> pushRemoteSyncPolicy(QString, bool, QString) override {
        return QtFuture::makeReadyFuture();
    }
    QFuture<QString> regeneratePairingCode(QString) override {
        return QtFuture::makeReadyFuture(QString());
    }
    bool busy() const override { return false; }
    QString expectedAppType() const override { return QString(); }

    QStringList calls;
};
