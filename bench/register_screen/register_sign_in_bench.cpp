// The register as a cashier meets it at the start of a shift: the whole app's session gate over
// a shop of 100,000 products, the PIN typed on the login, and the time from its Enter until the
// register's first cards are painted (the PIN's check, the shell, the register and its first
// page). Each turn starts from a copy of the shop's file that this process has never read,
// with a new database and container; what comes before the Enter (the start, the login and
// its staff, the digits) is not timed. The floor, in turns: the first page read from another
// such copy on a plain SQLite connection and the grid of a register already open painted, as
// BM_RegisterFirstOpenToPaintedGrid's floor. Wall-clock times; cpu_ms is the process's CPU time
// over the same stretch, every thread's.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <chrono>
#include <ctime>
#include <memory>

#include "../perf/bench_waits.h"
#include "../perf/paired_timing.h"
#include "features/products/domain/catalogue_model.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "l10n/app_localizations_scope.h"
#include "register_shop.h"
#include "shell/app_session_gate.h"
#include "support/ui/closed_sync_server.h"

namespace {

using register_shop::await;
using register_shop::Catalogue;
using register_shop::catalogue;
using register_shop::readFirstPagePlain;
using register_shop::Register;
using register_shop::UnreadCopy;

constexpr int kProducts = 100000;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The shop with its administrator, Ada, PIN 1234, made once.
Catalogue& shopWithStaff() {
    Catalogue& c = catalogue(kProducts);
    static bool staffed = false;
    if (!staffed) {
        ProviderContainer container(c.overrides);
        await(container.read(staffRepositoryProvider)
                  ->create(c.business, QStringLiteral("Ada"), QStringLiteral("1234"),
                           StaffRole::admin));
        await(c.db->run([](DbSession&) {}));
        staffed = true;
    }
    return c;
}

template <class W = QWidget>
W* shownChild(QWidget* root, const QString& name) {
    for (W* w : root->findChildren<W*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

void BM_RegisterFromPinEnterToFirstCards(benchmark::State& state) {
    Catalogue& c = shopWithStaff();
    const int all = int(c.productIds.size());
    Register shown(c);
    pumpUntil([&] { return shown.gridShown(all); });
    std::vector<double> opens, cpus;
    const auto open = [&](const QString& file) {
        auto db = std::make_shared<AppDatabase>(file, c.prefs);
        bool ok = false;
        {
            auto shared = db;
            auto prefs = c.prefs;
            ProviderContainer container(std::vector<ProviderOverride>{
                preferencesStoreProvider.overrideWithValue(c.prefs),
                appConfigProvider.overrideWithValue(AppConfig::retail()),
                databaseProvider.overrideWith([shared](Ref&) { return shared; }),
                authSessionProvider.overrideWith(
                    [prefs] { return std::make_unique<AuthSessionNotifier>(nullptr, prefs); }),
                closedSyncServerOptions()});
            auto window = std::make_unique<QWidget>();
            new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, window.get());
            auto* gate = new AppSessionGate(container, window.get());
            window->resize(1280, 800);
            gate->setGeometry(window->rect());
            window->show();
            QAbstractButton* tile = nullptr;
            pumpUntil([&] {
                if (gate->page() != AppSessionGate::Page::pinLogin || !gate->sessionRestored())
                    return false;
                for (auto* t : window->findChildren<QAbstractButton*>(QStringLiteral("staffTile")))
                    if (t->isVisible() && t->accessibleName() == QLatin1String("Ada")) tile = t;
                return tile != nullptr;
            });
            if (tile) {
                tile->click();
                for (const char* digit : {"1", "2", "3", "4"}) {
                    if (auto* key = shownChild<QPushButton>(
                            gate, QStringLiteral("pinKey") + QLatin1String(digit)))
                        key->click();
                }
                QWidget* dots = shownChild(gate, QStringLiteral("pinDotsRow"));
                const double cpuStart = processCpuSeconds();
                const auto start = std::chrono::steady_clock::now();
                if (dots) {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(dots, &down);
                    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(dots, &up);
                }
                PosScreen* pos = nullptr;
                ok = dots && pumpUntil([&] {
                         if (gate->page() != AppSessionGate::Page::shell) return false;
                         pos = gate->currentPage()->findChild<PosScreen*>();
                         return pos && pos->productModel()->rowCount() > 0 &&
                                pos->productGrid()->isVisible();
                     });
                if (ok) {
                    pos->repaint();
                    opens.push_back(
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count());
                    cpus.push_back(processCpuSeconds() - cpuStart);
                    // Untimed: every product in, so nothing is still read as the turn ends.
                    pumpUntil([&] { return pos->productModel()->rowCount() == all; });
                }
            }
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        pumpUntil([&] { return db.use_count() == 1; });
        db->close();
        // And the work the register left on its index pool, so none of it runs into the next
        // turn.
        CatalogueModel::indexPool().waitForDone();
        return ok;
    };
    openTurnsAgainstThePlainRead(state, c, shown, QStringLiteral("signin"), opens, open,
                                 "the register's cards never came after the PIN's Enter");
    state.counters["cpu_ms"] = paired_timing::medianOf(cpus) * 1e3;
}
BENCHMARK(BM_RegisterFromPinEnterToFirstCards)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
