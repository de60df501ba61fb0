#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "support/future_waits.h"
#include "support/layered_overrides.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

// A real database file and preferences store in a temporary folder, a container over them and
// a clock the test moves by hand.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = std::make_shared<PreferencesStore>(dir_.file(QStringLiteral("preferences.json")));
        const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
        auto store = store_;
        overrides_ = layeredOverrides(
            {
                // Written for the retail flavour, whatever this build's flavour.
                appConfigProvider.overrideWithValue(AppConfig::retail()),
                preferencesStoreProvider.overrideWithValue(store_),
                databaseProvider.overrideWith([file, store](Ref& ref) {
                    auto database = std::make_shared<AppDatabase>(file, store);
                    ref.onDispose([database] { database->close(); });
                    return database;
                }),
                authSessionProvider.overrideWith(
                    [this] { return std::make_unique<AuthSessionNotifier>(clock_, store_); }),
            },
            extraOverrides_);
        container_ = std::make_unique<ProviderContainer>(overrides_);
    }
    // A new container with `extra` over the overrides of this fixture and the fixtures above
    // it, so a test brings services of its own and keeps the flavour, the preferences and the
    // sync server set below it.
    void useOverrides(std::vector<ProviderOverride> extra) {
        container_.reset();
        overrides_ = layeredOverrides(overrides_, std::move(extra));
        container_ = std::make_unique<ProviderContainer>(overrides_);
    }
    void TearDown() override { container_.reset(); }

    ProviderContainer& container() { return *container_; }
    AuthSessionNotifier& session() { return notifierOf(*container_, authSessionProvider); }
    std::optional<StaffEntity> signedIn() { return container_->read(authSessionProvider); }

    // A business with its administrator; returns the administrator.
    StaffEntity createBusiness(const QString& name,
                               const QString& adminName = QStringLiteral("Ada"),
                               const QString& pin = QStringLiteral("1234")) {
        BusinessEntity business;
        business.name = name;
        business.currency = QStringLiteral("USD");
        business.discountMode = DiscountMode::seller;
        business.minStockQuantityAlert = 10;
        business.createdAt = QDateTime::currentDateTime();
        auto repository = container_->read(businessRepositoryProvider);
        if (firstMade_) {
            const QString id = await(repository->create(business));
            return addStaff(id, adminName, pin, StaffRole::admin);
        }
        firstMade_ = true;
        return await(repository->createFirstBusinessWithAdmin(adminName, business, pin)).admin;
    }
    StaffEntity addStaff(const QString& businessId, const QString& name, const QString& pin,
                         StaffRole role) {
        return await(
            container_->read(staffRepositoryProvider)->create(businessId, name, pin, role));
    }
    void deactivate(const StaffEntity& staff) {
        await(container_->read(staffRepositoryProvider)
                  ->setActive(staff.businessId, false, staff.id));
    }

    TempDir dir_;
    std::shared_ptr<PreferencesStore> store_;
    std::unique_ptr<ProviderContainer> container_;
    // What `container_` was built with.
    std::vector<ProviderOverride> overrides_;
    // Overrides a fixture above this one adds to the container, set before SetUp(): the data
    // layer's tests cannot name the app's providers, widget fixtures can.
    std::vector<ProviderOverride> extraOverrides_;
    std::shared_ptr<TestClock> clock_ =
        std::make_shared<TestClock>(QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30, 123)));
    bool firstMade_ = false;
};
