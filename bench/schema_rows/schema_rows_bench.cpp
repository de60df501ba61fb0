/*
 * Times three pieces of work on sale records: reading a thousand rows from an in-memory SQLite
 * database into Sale objects, turning epoch times into local date-times, and building a sale's
 * column map. One helper makes the sale used by both the read and the map timing, so the columns
 * inserted are the ones the map yields. The local zone is pinned before any timing runs.
 */
#include <benchmark/benchmark.h>

#include <QDateTime>

#include "core/database/schema/local_date_times.h"
#include "core/database/schema/schema_rows.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_statement.h"

// Reading whole sale rows (the sales history) and building the column map of a sale
// (every completed sale) should stay cheap next to SQLite's own work.

namespace {

const QDateTime kAt(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime);

// Only the sequence, sale number and id depend on n: 7 gives id "7" and number "TM-T1-7", so rows
// stay distinct.
SalesCompanion saleChange(int64_t n) {
    return SalesCompanion::insert({.businessId = "b1",
                                   .totalAmount = 12.34,
                                   .finalAmount = 11.1,
                                   .paymentMethod = "Cash",
                                   .createdAt = kAt,
                                   .deviceId = "d1",
                                   .deviceCode = "T1",
                                   .deviceSequence = n,
                                   .saleNumber = "TM-T1-" + QString::number(n)},
                                  {.id = QString::number(n)});
}

void readSales(benchmark::State& state) {
    auto db = SqliteConnection::open(":memory:");
    db->execute(salesTable().createTableStatement());
    for (int64_t n = 0; n < 1000; ++n) {
        QStringList names, marks;
        std::vector<SqliteValue> values;
        // One pass fills all three lists, so each mark lines up with its column and value.
        for (const auto& [name, value] : saleChange(n).toColumns()) {
            names << name;
            marks << "?";
            values.push_back(value);
        }
        db->run("INSERT INTO sales (" + names.join(",") + ") VALUES (" + marks.join(",") + ")",
                values);
    }
    for (auto _ : state) {
        // Preparing the statement is timed along with the 1,000 reads; the inserts above are not.
        SqliteStatement s = db->prepare("SELECT * FROM sales");
        double total = 0;
        while (s.step()) total += Sale::fromStatement(s).finalAmount();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(readSales)->MeasureProcessCPUTime();

void localDateTimes(benchmark::State& state) {
    int64_t n = kAt.toSecsSinceEpoch();
    // Stepping one second per round means no conversion repeats the previous instant.
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::fromMSecsSinceEpoch(++n * 1000, Qt::LocalTime));
}
BENCHMARK(localDateTimes)->MeasureProcessCPUTime();

void saleColumns(benchmark::State& state) {
    const SalesCompanion change = saleChange(7);
    for (auto _ : state) benchmark::DoNotOptimize(change.toColumns());
}
BENCHMARK(saleColumns)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    // As the app's process starts.
    local_date_times::pinLocalZoneToSystemFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
