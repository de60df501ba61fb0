#pragma once

// Set-up records are filled by designated initializers; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/register/product_grid.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_snack_overlay.h"
#include "shared/barcode_feedback_sounds.h"
#include "shared/ui_motion.h"
#include "support/future_waits.h"
#include "support/layered_overrides.h"
#include "support/print_qstring.h"
#include "support/temp_dir.h"

struct BusinessSetup {
    QString name = QStringLiteral("Corner Shop");
    QString currency = QStringLiteral("USD");
    bool blockOutOfStock = false;
    bool allowCredit = false;
    bool discountEnabled = false;
    QString discountMode = QStringLiteral("seller");
    int64_t discountValueMinor = 0;
    double serviceChargePercent = 0;
    double taxPercent = 0;
};

struct ProductSetup {
    QString name;
    int64_t priceMinor = 100;
    int64_t stock = 10;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    std::optional<QString> categoryId;
    bool tracksStock = true;
    bool isService = false;
    bool isAvailable = true;
    std::optional<QString> description;
};

// A real database file in a temporary folder, the app's providers over it, and a register
// mounted as a window of a chosen size.
class RegisterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Transitions end at once, so no test waits for an animation.
        setMotionEnabled(false);
        qputenv("HOME", dir.path().toUtf8());
        store = std::make_shared<PreferencesStore>(dir.file(QStringLiteral("preferences.json")));
        const QString file = dir.file(QStringLiteral("tallymar.db.sqlite"));
        auto prefs = store;
        db = std::make_shared<AppDatabase>(file, prefs);
        auto shared = db;
        overrides = {
            preferencesStoreProvider.overrideWithValue(store),
            // Written for the retail flavour, whatever this build's flavour.
            appConfigProvider.overrideWithValue(AppConfig::retail()),
            databaseProvider.overrideWith([shared](Ref&) { return shared; }),
            authSessionProvider.overrideWith(
                [prefs] { return std::make_unique<AuthSessionNotifier>(nullptr, prefs); }),
        };
        container = std::make_unique<ProviderContainer>(overrides);
    }
    // A new container with `extra` over the overrides of this fixture and the fixtures between,
    // so a fixture or a test brings services of its own and keeps the preferences and the
    // database set below it.
    void useOverrides(std::vector<ProviderOverride> extra) {
        container.reset();
        overrides = layeredOverrides(overrides, std::move(extra));
        container = std::make_unique<ProviderContainer>(overrides);
    }
    void TearDown() override {
        if (!db) return;  // skipped before set-up
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w)) w->close();
        }
        screen.reset();
        window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        container.reset();
        // Their bodies hold the database too.
        overrides.clear();
        // Work still queued may hold the database; it must be let go on this thread, since a
        // database destroyed on its own worker thread cannot stop that thread.
        EXPECT_TRUE(pumpUntil([this] { return db.use_count() == 1; }));
        db->close();
    }

    template <class F>
    auto run(F job) {
        auto future = db->run(std::move(job));
        future.waitForFinished();
        if constexpr (!std::is_void_v<std::invoke_result_t<F&, DbSession&>>) return future.result();
    }
    void exec(const QString& sql, std::vector<SqliteValue> args = {}) {
        run([sql, args](DbSession& s) { s.execute(sql, args); });
    }
    int64_t scalar(const QString& sql, std::vector<SqliteValue> args = {}) {
        return run([sql, args](DbSession& s) { return s.selectInt(sql, args); });
    }

    QString addBusiness(const BusinessSetup& b = {}) {
        business = generateUuid();
        exec(QStringLiteral(
                 "INSERT INTO businesses (id, name, currency, block_sale_when_out_of_stock, "
                 "allow_credit_sales, discount_enabled, discount_mode, discount_value, "
                 "service_charge_percent, tax_percent, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {business, b.name, b.currency, int64_t(b.blockOutOfStock), int64_t(b.allowCredit),
              int64_t(b.discountEnabled), b.discountMode, b.discountValueMinor,
              b.serviceChargePercent, b.taxPercent, int64_t(1700000000)});
        return business;
    }
    QString addProduct(const ProductSetup& p) {
        const QString id = generateUuid();
        auto opt = [](const std::optional<QString>& v) -> SqliteValue {
            return v ? SqliteValue(*v) : SqliteValue();
        };
        exec(QStringLiteral(
                 "INSERT INTO products (id, business_id, name, description, price, stock_qty, "
                 "sku, barcode, category_id, is_available, is_service, tracks_stock, "
                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, business, p.name, opt(p.description), p.priceMinor, p.stock, opt(p.sku),
              opt(p.barcode), opt(p.categoryId), int64_t(p.isAvailable), int64_t(p.isService),
              int64_t(p.tracksStock), int64_t(1700000000), int64_t(1700000000)});
        return id;
    }
    QString addCategory(const QString& name, const QString& icon = QStringLiteral("coffee")) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO categories (id, business_id, name, icon_name, created_at) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {id, business, name, icon, int64_t(1700000000)});
        return id;
    }
    void addPaymentMethods(const QStringList& names) {
        for (int i = 0; i < names.size(); ++i) {
            exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sort_order) "
                                "VALUES (?, ?, ?, ?)"),
                 {generateUuid(), business, names[i], int64_t(i)});
        }
    }
    QString addCustomer(const QString& name, bool walkIn = false,
                        std::optional<QString> phone = std::nullopt) {
        const QString id = generateUuid();
        exec(QStringLiteral(
                 "INSERT INTO customers (id, business_id, name, phone, is_walk_in, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?)"),
             {id, business, name, phone ? SqliteValue(*phone) : SqliteValue(), int64_t(walkIn),
              int64_t(1700000000)});
        return id;
    }

    PosScreen* mount(int width = 1280, int height = 720) {
        screen = std::make_unique<PosScreen>(*container, nullptr,
                                             std::make_unique<BarcodeFeedbackSounds>(nullptr));
        screen->resize(width, height);
        screen->show();
        // Until the register has its business and that business's products, which may be none.
        EXPECT_TRUE(pumpUntil([this] {
            const auto current = container->read(effectiveBusinessProvider);
            return current && current->id == business &&
                   container->read(productsForBusinessProvider(business)).hasValue();
        }));
        return screen.get();
    }

    // The register inside a window that holds the app's language, as under the root view; an
    // unplaced register (`place` false) is built first and put into the window afterwards.
    PosScreen* mountInWindow(const QLocale& language, int width = 1280, int height = 720,
                             bool place = true, bool waitForProducts = true) {
        window = std::make_unique<QWidget>();
        scope = new AppLocalizationsScope({language}, window.get());
        QGuiApplication::setLayoutDirection(scope->locale().textDirection());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = std::make_unique<PosScreen>(*container, place ? window.get() : nullptr,
                                             std::make_unique<BarcodeFeedbackSounds>(nullptr));
        if (!place) screen->setParent(window.get());
        layout->addWidget(screen.get());
        window->resize(width, height);
        window->show();
        if (!waitForProducts) return screen.get();
        EXPECT_TRUE(pumpUntil([this] {
            const auto current = container->read(effectiveBusinessProvider);
            return current && current->id == business &&
                   container->read(productsForBusinessProvider(business)).hasValue();
        }));
        return screen.get();
    }
    // What the root view does on a new language preference: the texts, then the direction.
    void switchLanguage(const QLocale& language) {
        scope->setAppLocale(language);
        QGuiApplication::setLayoutDirection(scope->locale().textDirection());
        QCoreApplication::processEvents();
    }

    CartState cart() { return container->read(posCartProvider); }

    // Types like a barcode reader: one character per event-loop turn.
    void typeLikeReader(const QString& text) {
        for (QChar c : text) {
            QTest::keyClick(screen->searchField(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    void tapCard(const QString& name) {
        ProductGridView* grid = screen->productGrid();
        ProductGridModel* model = screen->productModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->productAt(row).name != name) continue;
            const QRect rect = grid->visualRect(model->index(row));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << "no card " << name.toStdString();
    }
    QStringList gridNames() const {
        QStringList names;
        for (int row = 0; row < screen->productModel()->rowCount(); ++row) {
            names << screen->productModel()->productAt(row).name;
        }
        return names;
    }
    // The message of the notice currently shown in `window`, or empty.
    static QString noticeIn(QWidget* window) {
        const auto notices = window->findChildren<AppSnackNotice*>();
        return notices.isEmpty() ? QString() : notices.last()->message();
    }

    TempDir dir;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<ProviderContainer> container;
    // What `container` was built with.
    std::vector<ProviderOverride> overrides;
    std::unique_ptr<QWidget> window;
    AppLocalizationsScope* scope = nullptr;
    std::unique_ptr<PosScreen> screen;
    QString business;
};
