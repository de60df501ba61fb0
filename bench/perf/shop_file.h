#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class DbSession;

// The size of a shop after about three years: one business, 20,000 products, 200,000
// closed sales (200 a day over 1,000 days) with 1-6 lines and 1-2 payments each, a stock
// journal row for each line of a product that counts stock, 50,000 restocks, and exactly 100
// rows still waiting for the sync among the rest.
// Every id is a random version 4 id, as the app makes them.
struct ShopFileSize {
    int products = 20000;
    int days = 1000;
    int salesPerDay = 200;
    int stockAdjustments = 50000;
};

// What the benchmarks need to know of the generated file.
struct ShopFile {
    QString businessId;
    QString deviceId;
    QStringList productIds;
    QStringList someSaleIds;  // spread over the whole history
    QDate firstDay;           // the day of the oldest sales
    QDate lastDay;            // the day of the newest sales: "today"
    int64_t sales = 0;
    int64_t saleItems = 0;
    int64_t journalRows = 0;  // the sale lines' stock journal ("pos_sale")
    int64_t pendingRows = 0;
};

// The default size, or the number of sales and products that TALLYMAR_BENCH_SALES and
// TALLYMAR_BENCH_PRODUCTS give: the sales spread over the same 1,000 days (fewer or more a
// day, so a month holds a thirty-third of them), a quarter as many restocks as sales.
ShopFileSize shopFileSizeFromEnvironment();

// Fills a database that holds the schema but no rows, with plain SQL in one transaction;
// the same seed gives the same file.
ShopFile fillShopFile(DbSession& s, const ShopFileSize& size = {}, unsigned seed = 20240501);
// What fillShopFile returned, read back from a file it filled with the default size.
ShopFile readShopFile(DbSession& s);
