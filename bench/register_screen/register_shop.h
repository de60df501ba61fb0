#pragma once

// The shop the register screen's benchmarks run over: a real database file with its products,
// and the register shown offscreen over it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "../perf/paired_timing.h"
#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/register/product_grid.h"
#include "shared/barcode_feedback_sounds.h"
#include "support/temp_dir.h"

namespace register_shop {

template <class T>
T await(QFuture<T> f) {
    f.waitForFinished();
    if constexpr (!std::is_void_v<T>) return f.result();
}

// One shop: `products` products with v4 ids, names from a small vocabulary, SKUs and
// barcodes, a tenth in each of ten categories, stock plenty.
struct Catalogue {
    TempDir dir;
    QString path = dir.file(QStringLiteral("register.sqlite"));
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<AppDatabase> db;
    QString business = generateUuid();
    QStringList productIds;
    std::vector<ProviderOverride> overrides;

    explicit Catalogue(int products) {
        prefs = std::make_shared<PreferencesStore>(dir.file(QStringLiteral("prefs.json")));
        db = std::make_shared<AppDatabase>(path, prefs);
        for (int i = 0; i < products; ++i) productIds << generateUuid();
        QStringList categories;
        for (int i = 0; i < 10; ++i) categories << generateUuid();
        await(db->run([b = business, ids = productIds, categories](DbSession& s) {
            s.transaction([&] {
                s.execute(QStringLiteral("INSERT INTO businesses (id, name, "
                                         "block_sale_when_out_of_stock, created_at) VALUES "
                                         "(?, 'Corner Shop', 1, 1700000000)"),
                          {b});
                for (int c = 0; c < categories.size(); ++c) {
                    s.execute(QStringLiteral("INSERT INTO categories (id, business_id, name, "
                                             "icon_name, created_at) VALUES (?, ?, ?, 'coffee', "
                                             "1700000000)"),
                              {categories[c], b, QStringLiteral("Shelf %1").arg(c)});
                }
                static const char* const words[] = {"Green", "Tea",  "Cola", "Bread", "Cheese",
                                                    "Apple", "Soap", "Rice", "Milk",  "Coffee"};
                std::mt19937 random(7);
                for (int i = 0; i < ids.size(); ++i) {
                    const QString name = QStringLiteral("%1 %2 %3")
                                             .arg(QLatin1String(words[random() % 10]),
                                                  QLatin1String(words[random() % 10]))
                                             .arg(i);
                    s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                             "stock_qty, sku, barcode, category_id, created_at, "
                                             "updated_at) VALUES (?, ?, ?, ?, 1000000, ?, ?, ?, "
                                             "1700000000, 1700000000)"),
                              {ids[i], b, name, int64_t(100 + i % 900),
                               QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                               QString::number(4000000000000LL + i), categories[i % 10]});
                }
            });
        }));
        auto shared = db;
        auto keptPrefs = prefs;
        overrides = {
            preferencesStoreProvider.overrideWithValue(prefs),
            appConfigProvider.overrideWithValue(AppConfig::retail()),
            databaseProvider.overrideWith([shared](Ref&) { return shared; }),
            authSessionProvider.overrideWith(
                [keptPrefs] { return std::make_unique<AuthSessionNotifier>(nullptr, keptPrefs); }),
        };
    }
};

inline Catalogue& catalogue(int products) {
    static std::map<int, std::unique_ptr<Catalogue>> made;
    auto& slot = made[products];
    if (!slot) slot = std::make_unique<Catalogue>(products);
    return *slot;
}

// A register shown at 1280×800 with the cart beside the grid, its products on screen.
struct Register {
    ProviderContainer container;
    std::unique_ptr<PosScreen> screen;

    explicit Register(Catalogue& c) : Register(c.overrides) {}
    explicit Register(std::vector<ProviderOverride> overrides) : container(std::move(overrides)) {
        screen = std::make_unique<PosScreen>(container, nullptr,
                                             std::make_unique<BarcodeFeedbackSounds>(nullptr));
        screen->resize(1280, 800);
        screen->show();
    }
    bool gridShown(int rows) const {
        return screen->productModel()->rowCount() == rows && screen->productGrid()->isVisible();
    }
};

// The first page the register paints, as plain SQLite reads it: the first products on sale in
// storage order and the categories in use.
inline void readFirstPagePlain(sqlite3* db, const QString& business) {
    const QByteArray id = business.toUtf8();
    for (const char* sql :
         {"SELECT * FROM products NOT INDEXED WHERE business_id = ? AND is_available = 1 ORDER "
          "BY rowid LIMIT 60",
          "SELECT DISTINCT category_id FROM products WHERE business_id = ? AND is_available = 1 "
          "AND category_id IS NOT NULL"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_STATIC);
        int64_t read = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) read += sqlite3_column_bytes(st, i);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(read);
    }
}

// A copy of the shop's file that this process has never opened: what a till finds at its
// first open after a start. Made between turns and not timed; removed with its journal.
struct UnreadCopy {
    QString path;
    UnreadCopy(const Catalogue& c, const QString& name) : path(c.dir.file(name)) {
        QFile::remove(path);
        QFile::copy(c.path, path);
    }
    ~UnreadCopy() {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    }
    UnreadCopy(const UnreadCopy&) = delete;
    UnreadCopy& operator=(const UnreadCopy&) = delete;
};

// Turns of a register's first open against the plain read of the same first page, each on an
// unread copy of the shop's file, the open first on even turns and the floor on odd ones.
// `open(file)` times itself into `opens` and says whether the cards came; when they never do,
// the run ends with `never`. The counters give the medians (app_ms, floor_ms) and their ratio.
// Use with UseManualTime().
template <class Open>
void openTurnsAgainstThePlainRead(benchmark::State& state, const Catalogue& c, Register& shown,
                                  const QString& name, const std::vector<double>& opens,
                                  Open&& open, const char* never) {
    std::vector<double> floors;
    const auto floor = [&](const QString& file) {
        floors.push_back(paired_timing::secondsOf([&] {
            sqlite3* plain = nullptr;
            sqlite3_open_v2(file.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
            readFirstPagePlain(plain, c.business);
            shown.screen->productGrid()->viewport()->repaint();
            sqlite3_close(plain);
        }));
    };
    int copies = 0;
    int turn = 0;
    for (auto _ : state) {
        const UnreadCopy appFile(c, QStringLiteral("%1-%2.sqlite").arg(name).arg(copies++));
        const UnreadCopy floorFile(c, QStringLiteral("%1-floor-%2.sqlite").arg(name).arg(copies++));
        if (turn % 2) floor(floorFile.path);
        if (!open(appFile.path)) {
            state.SkipWithError(never);
            break;
        }
        if (turn % 2 == 0) floor(floorFile.path);
        state.SetIterationTime(opens.back());
        ++turn;
    }
    const double app = paired_timing::medianOf(opens);
    const double floorMedian = paired_timing::medianOf(floors);
    state.counters["app_ms"] = app * 1e3;
    state.counters["floor_ms"] = floorMedian * 1e3;
    state.counters["ratio"] = floorMedian > 0 ? app / floorMedian : 0;
}

}  // namespace register_shop
