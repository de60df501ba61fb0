#pragma once

// What the benchmarks wait with, and the import file they feed.
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

// Handles events until `done` holds, looking again after every event batch; false after
// `limit`. It never sleeps between looks, as the tests' waits do: a benchmark times what it
// waits for.
template <class F>
bool pumpUntil(F done, std::chrono::steady_clock::duration limit = std::chrono::minutes(1)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A product import file of `rows` new products named "<name> <n>", in the category
// "General", with barcodes counted from `firstBarcode`.
inline QByteArray productImportFile(int rows, const QByteArray& name, qint64 firstBarcode) {
    QByteArray file =
        "id,name,description,price,cost_price,is_service,barcode,sku,category,"
        "stock_qty,available\n";
    for (int i = 0; i < rows; ++i) {
        file += "," + name + " " + QByteArray::number(i) + ",A plain description," +
                QByteArray::number(1 + i % 500) + ".25,0.75,false," +
                QByteArray::number(firstBarcode + i) + ",,General," +
                QByteArray::number(1 + i % 40) + ",Yes\n";
    }
    return file;
}
