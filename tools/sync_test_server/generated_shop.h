#pragma once

#include <QIODevice>
#include <cstdint>

struct BusinessRecord;

// A shop of many sales whose rows the server makes up while it writes the snapshot, rather
// than keeping them: tests and benchmarks of the join of a large shop. Each sale has a
// payment, three or four lines and a stock move per line, about 2,500 bytes in all; the
// catalogue has `products` products.
struct GeneratedShop {
    int64_t sales = 0;
    int products = 200;
};

// Writes the snapshot's "tables" object: the business's stored rows of each table, followed
// by the generated ones (and a business row of its own when none is stored).
void writeGeneratedTables(QIODevice& out, const BusinessRecord& business,
                          const GeneratedShop& shop);
