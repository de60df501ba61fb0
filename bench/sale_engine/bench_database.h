#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A realistic shop's database for the sale engine benchmarks: one business with 20,000
// stock-tracked products and 200,000 past sales of 1 to 6 lines (items, a cash split
// and a journal row per item), numbered on device T1. Built once per run in a
// temporary folder; each benchmark works on its own copy.
struct BenchDatabase {
    QString templatePath;
    QString businessId;
    QString deviceId;
    std::vector<QString> productIds;
    std::vector<int64_t> priceMinor;

    static const BenchDatabase& shared();
    // A fresh copy of the template file under the given name in the same folder.
    QString copyTo(const QString& fileName) const;
};
