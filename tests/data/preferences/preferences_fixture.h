#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <memory>

#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "support/future_waits.h"
#include "support/temp_dir.h"

// A preferences store in a temporary folder; a container made with storeOverride() reads it.
class PreferencesFixture : public ::testing::Test {
protected:
    void SetUp() override { useStore(dir_.file(QStringLiteral("preferences.json"))); }

    void useStore(const QString& path) { store_ = std::make_shared<PreferencesStore>(path); }
    // The fixture's store as the container's, as it is when the container first reads it.
    ProviderOverride storeOverride() {
        return preferencesStoreProvider.overrideWith([this](Ref&) { return store_; });
    }
    // A store that reads as empty and whose every write fails: its folder is a plain file.
    void useUnwritableStore() {
        QFile blocker(dir_.file(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        useStore(dir_.file(QStringLiteral("blocker/preferences.json")));
    }
    // A fresh store over the same file, as after a restart.
    std::shared_ptr<PreferencesStore> reopened() const {
        return std::make_shared<PreferencesStore>(store_->filePath());
    }

    // Waits for the future, running the event loop so continuations on the UI thread happen.
    template <class T>
    static std::exception_ptr errorOf(QFuture<T> future) {
        if (!finishes(future)) {
            return std::make_exception_ptr(std::runtime_error("the future did not finish"));
        }
        try {
            future.waitForFinished();
            if constexpr (!std::is_void_v<T>) future.result();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    TempDir dir_;
    std::shared_ptr<PreferencesStore> store_;
};
