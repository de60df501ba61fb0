#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"
#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class DbSession;

// Everything the business reports read, summed in one job: the period's closed sales by
// quarter hour, their lines by month and product, their payments by method and by seller,
// the period's stock adjustments by product and reason, its expenses by category, and the
// tracked goods under the low-stock threshold. The sales and their lines are each read once
// for every group they feed; the products they name once.
// The products the period names are looked up one by one while they are few beside the
// catalogue (a lookup costs about as much as reading this many of the catalogue's rows in
// storage order), else the catalogue is read in one pass; `productLookupsAtMost` sets the
// limit instead.
constexpr int64_t kReportRowsReadPerLookup = 8;
// A period of at least this many sales that are more than a quarter of the file's reads the
// lines and payment lines whole, in storage order, instead of through their sale indexes (a
// look into a random place of the index for each sale); and when they are more than three
// quarters, the stock adjustments too (their index on time walks the table in storage order
// as a rule, which only a look at every row beats). `readTablesWhole` decides instead.
constexpr int64_t kReportSalesReadWholeFrom = 20000;
constexpr int64_t kReportShareReadWhole = 4;
constexpr std::pair<int64_t, int64_t> kReportMovementsShareReadWhole = {3, 4};
struct ReportReadsWhole {
    bool lines = false;  // and the payment lines
    bool movements = false;
};
// `salesBound`: the sales statement's bound of the file's sales.
ReportReadsWhole reportReadsWhole(int64_t periodSales, int64_t salesBound);
ReportTotals queryReportTotals(DbSession& s, const QString& businessId, const ReportPeriod& period,
                               int lowStockThreshold,
                               std::optional<size_t> productLookupsAtMost = std::nullopt,
                               std::optional<bool> readTablesWhole = std::nullopt);

// The period's closed sales as a WHERE clause over the alias s. ?1 is the business and ?2, ?3
// the bounds, always bound (an open bound as the widest integer), so each statement walks the
// sales index over the period alone and every statement binds the same values; the low-stock
// threshold is ?4. `reportScopeArgs` gives ?1 to ?3.
QString reportSaleScope(const ReportPeriod& period);
std::vector<SqliteValue> reportScopeArgs(const QString& businessId, const ReportPeriod& period);

// The statements queryReportTotals runs: ?1 the business, ?2 and ?3 the period's bounds, ?4
// the low-stock threshold, ?2 of productLookup a product id (the benchmark's floor replays
// them in plain SQLite).
struct ReportStatements {
    QString cacheSize;  // the connection's page cache while the report reads
    QString sales;
    QString payments;
    QString paymentsWhole;  // every payment line of the file, with its sale's id
    QString lines;
    QString linesWhole;  // every line of the file, with its sale's id
    QString movements;
    QString movementsWhole;
    QString salesSize;  // a bound of the file's sales: their highest rowid
    QString productScan;
    QString productLookup;
    QString catalogueSize;  // a bound of the catalogue's rows: its highest rowid
    QString staff;
    QString categories;
    QString expenses;
    QString lowStock;
};
ReportStatements reportTotalsStatements(const ReportPeriod& period);
