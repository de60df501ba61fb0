/*
 * Feeds generated CSV files to the product import and checks that it ends in time, reports a
 * usable error when it fails and leaves rows of another business alone. The generators range from
 * raw bytes through bent exports to structured tables of awkward cells, all drawn from one seeded
 * random source. Around each import the test takes a snapshot of the rows that must not change and
 * compares the two. Successful imports stay in the database, so later files meet the products that
 * earlier ones made. A second test covers the opposite case: exported products must import again
 * without a difference.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <cmath>
#include <map>
#include <set>

#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/products/domain/csv/product_csv_import.h"
#include "features/products/domain/csv/product_stock_export.h"
#include "reliability/support/database_snapshot.h"
#include "support/database_fixture.h"
#include "support/print_qstring.h"

namespace {

using reliability::filesBelow;
using reliability::snapshot;

// Unset, unreadable, zero and negative values give 400. A count of 1 cannot pass the test, which
// needs at least one imported and one failed file.
int fuzzCases() {
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_FUZZ_CASES");
    return asked > 0 ? asked : 400;
}

// Cells people and programs put in spreadsheets, and some that no one should.
QByteArray nastyCell(QRandomGenerator& r, const QStringList& ids) {
    // The order matters, because the entry with an embedded NUL is recognised by its index further
    // down. The literal ending in bom is split in two since a hex escape would otherwise take the
    // b as another digit.
    static const char* const pool[] = {"",
                                       " ",
                                       "0",
                                       "-0",
                                       "12.50",
                                       "1,200",
                                       "1e308",
                                       "1e400",
                                       "-1e400",
                                       "nan",
                                       "Infinity",
                                       "-inf",
                                       "0x1F",
                                       "１２",
                                       "9223372036854775807",
                                       "-9223372036854775808",
                                       "99999999999999999999",
                                       "25.0",
                                       "-5",
                                       "yes",
                                       "N",
                                       "TRUE",
                                       "General",
                                       " general ",
                                       "SERVICES",
                                       "=HYPERLINK(\"x\")",
                                       "'=1+1",
                                       "\"",
                                       "\"\"",
                                       "\"a,b\"",
                                       "a\"b",
                                       "\"open",
                                       "line\nbreak",
                                       "\r",
                                       "\r\n",
                                       "#comment",
                                       "  # not first",
                                       "\xef\xbb\xbf"
                                       "bom",
                                       "caf\xc3\xa9",
                                       "\xf0\x9f\x8d\x95 pizza",
                                       "\xc3",
                                       "\xff\xfe",
                                       "\xc0\xaf",
                                       "\xed\xa0\x80",
                                       "x\0y",
                                       "../../etc/passwd",
                                       "C:\\Windows\\system32",
                                       "'); DROP TABLE products; --",
                                       "%s%n%x",
                                       "NULL",
                                       "null",
                                       "sync_asset:abc",
                                       "/tmp/evil.png"};
    // The three numbers past the end of the pool choose the generated kinds: an existing product
    // id, a run of one capital letter, or raw bytes.
    const int pick = int(r.bounded(quint32(std::size(pool) + 3)));
    if (pick < int(std::size(pool))) {
        // 44 is the index of "x\0y" in the pool. qstrlen would stop at the NUL and return 1, so
        // the length 3 is given by hand. An entry added ahead of it needs this number raised.
        const char* cell = pool[pick];
        // "x\0y" keeps its NUL.
        return QByteArray(cell, pick == 44 ? 3 : qsizetype(qstrlen(cell)));
    }
    // The ids come from both businesses, so a file for b1 can name a product of b2. With an empty
    // list this pick falls through to the raw bytes at the end.
    if (pick == int(std::size(pool)) && !ids.isEmpty())
        return ids[r.bounded(quint32(ids.size()))].toUtf8();
    if (pick == int(std::size(pool)) + 1)
        return QByteArray(int(r.bounded(200u)), 'A' + r.bounded(26));
    // Between 0 and 11 bytes of any value, including quotes, line ends and NUL.
    QByteArray bytes(int(r.bounded(12u)), '\0');
    for (char& c : bytes) c = char(r.bounded(256u));
    return bytes;
}

// Holds alternative names for the same column, such as cost_price and costprice, and names that
// differ in case or outer spaces. Columns are drawn with repetition, so a header can name one
// twice.
const char* const kHeaders[] = {"id",         "name",      "description", "price",
                                "cost_price", "costprice", "stock_qty",   "stock",
                                "is_service", "service",   "barcode",     "category",
                                "sku",        " Name ",    "PRICE",       "Cost Price"};

// A file with a header of known and unknown columns and rows of nasty cells.
// Most of them valid UTF-8, so that the rows get as far as the writes.
QByteArray structuredFile(QRandomGenerator& r, const QStringList& ids) {
    // Decided once per file: about a quarter of the files take cells as they come. For the others
    // cellFor draws again until a cell is valid UTF-8, which ends soon because most of the pool
    // is.
    const bool anyBytes = r.bounded(4u) == 0;
    auto cellFor = [&] {
        for (;;) {
            QByteArray cell = nastyCell(r, ids);
            if (anyBytes || QUtf8StringView(cell).isValidUtf8()) return cell;
        }
    };
    QByteArray file;
    if (r.bounded(4u) == 0) file += "\xef\xbb\xbf";
    const int columns = 1 + int(r.bounded(10u));
    QList<QByteArray> header;
    for (int c = 0; c < columns; ++c) header << kHeaders[r.bounded(quint32(std::size(kHeaders)))];
    // Two files in three surely have a name and a price column. The pair is appended without
    // looking at the columns already drawn, so it can also produce duplicates.
    if (r.bounded(3u) != 0)
        header << "name"
               << "price";
    file += header.join(',') + "\n";
    const int rows = int(r.bounded(12u));
    for (int row = 0; row < rows; ++row) {
        QList<QByteArray> cells;
        // The upper bound is exclusive, so a header of 3 columns gives rows of 0 to 4 cells:
        // empty, short, fitting or one too long.
        const int width = int(r.bounded(quint32(header.size() + 2)));
        for (int c = 0; c < width; ++c) {
            QByteArray cell = cellFor();
            // About a third of the cells are quoted correctly, with a\"b turned into \"a\"\"b\".
            // The rest go in raw, so their commas, quotes and line breaks tear the row apart.
            if (r.bounded(3u) == 0) cell = '"' + cell.replace('"', "\"\"") + '"';
            cells << cell;
        }
        file += cells.join(',');
        file += r.bounded(5u) == 0 ? "\r\n" : "\n";
    }
    return file;
}

// A file the app wrote itself, bent byte by byte.
QByteArray mutatedFile(QRandomGenerator& r, QByteArray file) {
    // Makes one to eight edits on a copy. The loop stops once the file is empty, since there is
    // then no position left to pick.
    const int edits = 1 + int(r.bounded(8u));
    for (int e = 0; e < edits && !file.isEmpty(); ++e) {
        const qsizetype at = r.bounded(quint32(file.size()));
        switch (r.bounded(6u)) {
            case 0:
                file[at] = char(r.bounded(256u));
                break;
            case 1:
                file.insert(at, '"');
                break;
            case 2:
                // A removal that reaches past the end stops at the end, so the count needs no
                // limit of its own.
                file.remove(at, 1 + r.bounded(20u));
                break;
            case 3:
                // Repeats up to 200 bytes in place, which can double part of a row, a whole row or
                // the header.
                file.insert(at, file.mid(at, 1 + r.bounded(200u)));
                break;
            case 4:
                file.insert(at, r.bounded(2u) ? "\xc3" : "\xed\xa0\x80");
                break;
            default:
                file.insert(at, r.bounded(2u) ? "\r" : ",");
                break;
        }
    }
    return file;
}

// The length runs from 0 to 2999, so an empty file is among the inputs.
QByteArray randomBytes(QRandomGenerator& r) {
    QByteArray bytes(int(r.bounded(3000u)), '\0');
    for (char& c : bytes) c = char(r.bounded(256u));
    return bytes;
}

// One cell of a megabyte or more, quoted or not, in an otherwise good row.
QByteArray hugeCellFile(QRandomGenerator& r) {
    // The shift binds tighter than the or, and the low bits of 1 << 20 are zero, so this adds 0 to
    // 1023 to 1048576.
    QByteArray huge(1 << 20 | int(r.bounded(1024u)), 'x');
    if (r.bounded(2u)) huge = '"' + huge;  // quoting that never closes
    return "name,price,description\nBig," + QByteArray::number(r.bounded(100u)) + "," + huge;
}

// Holds a database with two businesses: b1 receives the imports and b2 is the bystander whose rows
// must stay as they are.
class CsvImportFuzzTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* b : {"b1", "b2"}) {
            t.exec(QStringLiteral("INSERT INTO businesses (id, name, created_at) VALUES (?, ?, 1)"),
                   {QString::fromLatin1(b), QString::fromLatin1(b)});
            // Both businesses have a category of the same name under different ids, so a lookup by
            // name that ignored the business could pick the wrong one.
            t.exec(QStringLiteral("INSERT INTO categories (id, business_id, name, icon_name, "
                                  "created_at) VALUES (?, ?, 'Services', 'spa', 1)"),
                   {QStringLiteral("cat-") + b, QString::fromLatin1(b)});
            for (int i = 0; i < 3; ++i) {
                // Gives ids such as b1-p0 to b1-p2, which also serve as the product names. They
                // are kept for the cells that quote an existing id.
                const QString id = QStringLiteral("%1-p%2").arg(QLatin1String(b)).arg(i);
                t.exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                      "stock_qty, created_at, updated_at) VALUES (?, ?, ?, 500, "
                                      "4, 1, 1)"),
                       {id, QString::fromLatin1(b), id});
                ids << id;
            }
        }
    }

    // Reads the list anew on each call, because an import may have added or changed products since
    // the last one.
    std::vector<ProductEntity> existing() { return await(products->listByBusiness("b1")); }

    ProductCsvImportServices services() { return {products, categories, {}, activity}; }

    // Must stay the first of these members: the repositories below take t.db while they are being
    // initialised.
    TestDb t;
    std::shared_ptr<ProductCsvImportActivity> activity =
        std::make_shared<ProductCsvImportActivity>();
    std::shared_ptr<ProductRepositoryImpl> products = std::make_shared<ProductRepositoryImpl>(t.db);
    std::shared_ptr<CategoryRepositoryImpl> categories =
        std::make_shared<CategoryRepositoryImpl>(t.db);
    std::shared_ptr<StockAdjustmentRepositoryImpl> stock =
        std::make_shared<StockAdjustmentRepositoryImpl>(t.db);
    QStringList ids;
};

TEST_F(CsvImportFuzzTest, HostileFilesEndWithAResultOrAClearErrorAndTouchOnlyTheirBusiness) {
    // The fixed seed repeats the draws from run to run, so a failing case can be run again.
    QRandomGenerator r(20261218u);
    // Describes the rows an import may change: those of b1 in the three named tables. The
    // snapshots leave them out, and what remains has to compare equal.
    const reliability::SnapshotScope changeable{QStringLiteral(
        "business_id = 'b1' AND '%1' IN ('products', 'categories', 'stock_adjustments')")};
    const QStringList filesBefore = filesBelow(t.dir.path());
    int imported = 0, refused = 0, failed = 0;
    std::set<QString> errors;
    const int cases = fuzzCases();
    for (int n = 0; n < cases; ++n) {
        QByteArray file;
        const std::vector<ProductEntity> current = existing();
        // Of ten cases one is raw bytes, two are bent files of the app's own, one is a bent
        // structured or a huge file, and six are structured files.
        switch (n % 10) {
            case 0:
                file = randomBytes(r);
                break;
            case 1:
            case 2:
                // Cases 1, 21, 41 and so on start from the template; cases 2, 11, 12 and the like
                // start from an export of the current products.
                file = mutatedFile(r, n % 20 == 1 ? productCsvTemplate().toUtf8()
                                                  : productStockCsv(current, {}).toUtf8());
                break;
            case 3:
                // Every fortieth case is a huge cell, from case 3 on. In 400 cases that makes 10
                // of them and 30 bent structured files.
                file = n % 40 == 3 ? hugeCellFile(r) : mutatedFile(r, structuredFile(r, ids));
                break;
            default:
                file = structuredFile(r, ids);
                break;
        }
        // Hex keeps the trace printable whatever bytes the file holds, and 300 bytes keep a huge
        // cell from flooding the log.
        SCOPED_TRACE(::testing::Message() << "case " << n << ": " << file.left(300).toHex().data());
        const auto before = await(t.db->run([&](DbSession& s) { return snapshot(s, changeable); }));

        QFuture<ProductCsvImportResult> f =
            ProductCsvImport::start(file, "b1", current, services());
        // Waiting with a limit turns a hang into a failure of this case; result() alone would
        // block without end.
        ASSERT_TRUE(finishes(f, 60000)) << "the import hung";
        QString error;
        // An import can end in three ways here. Imported and refused files are counted directly. A
        // stopped one carries its exception in the result, and rethrowing it sends it down the
        // same path as an exception thrown by result() itself.
        try {
            const ProductCsvImportResult result = f.result();
            if (result.outcome == ProductCsvImportOutcome::imported) {
                ++imported;
            } else if (result.outcome == ProductCsvImportOutcome::stopped) {
                ASSERT_TRUE(result.failure) << "stopped without a failure";
                std::rethrow_exception(result.failure);
            } else {
                ++refused;
            }
        } catch (const std::exception& e) {
            // The text a user would be shown is what counts: an error that displays as blank fails
            // the case even though it was caught.
            error = errorDisplayText(e);
            ++failed;
            errors.insert(error);
            EXPECT_FALSE(error.trimmed().isEmpty()) << "an error without a text";
        }

        const auto after = await(t.db->run([&](DbSession& s) {
            auto tables = snapshot(s, changeable);
            const auto integrity = s.selectValue(QStringLiteral("PRAGMA integrity_check"));
            // SQLite columns can hold values of another type than declared, so typeof finds a
            // price stored as text or as a fraction. The query covers products of both businesses.
            const int64_t unreadable = s.selectInt(QStringLiteral(
                "SELECT COUNT(*) FROM products WHERE name = '' OR typeof(price) != 'integer' OR "
                "typeof(cost_price) != 'integer'"));
            return std::tuple(tables, std::get<QString>(integrity), unreadable);
        }));
        ASSERT_EQ(std::get<0>(after), before)
            << "a row outside the business changed; " << error.toStdString();
        ASSERT_EQ(std::get<1>(after), "ok");
        ASSERT_EQ(std::get<2>(after), 0) << "a product without a name or a storable price";
    }
    // File names in cells, such as paths leading out of the folder, must not make the import
    // create or remove files here.
    EXPECT_EQ(filesBelow(t.dir.path()), filesBefore) << "the import wrote a file";
    for (const QString& e : errors) std::printf("  error: %s\n", qPrintable(e.left(200)));
    // Both counts must be above zero, or the run would have tried only one side of the import and
    // the checks would say little.
    EXPECT_GT(imported, 0);
    EXPECT_GT(failed, 0);
    std::printf("[ figures ] %d hostile files: %d imported, %d refused, %d stopped with an error\n",
                cases, imported, refused, failed);
}

// Texts the import can store (a quoted cell keeps any character) and the export must write
// so that the same file imports again: the road from export to edit to import.
QString storableText(QRandomGenerator& r) {
    // The pieces are characters with a meaning in CSV or at the start of a spreadsheet formula,
    // and up to six are strung together.
    static const char* const pieces[] = {"Tea", ",", "\"", "\n", "\r", "\r\n", "=1+1",        "'",
                                         "@",   "-", "+",  "#",  " ",  "\t",   "caf\xc3\xa9", ";"};
    QString text;
    const int n = 1 + int(r.bounded(6u));
    for (int i = 0; i < n; ++i)
        text += QString::fromUtf8(pieces[r.bounded(quint32(std::size(pieces)))]);
    // Outer spaces are removed, so the round trip is not asked to preserve them. A text of nothing
    // but white space becomes x, which keeps the product name from being empty.
    return text.trimmed().isEmpty() ? QStringLiteral("x") : text.trimmed();
}

TEST_F(CsvImportFuzzTest, ExportedProductsImportAgainUnchanged) {
    QRandomGenerator r(31337u);
    for (int i = 0; i < 60; ++i) {
        ProductEntity p;
        p.businessId = QStringLiteral("b1");
        p.name = storableText(r);
        p.description = storableText(r);
        p.barcode = storableText(r);
        // 1.5 has an exact binary form, so rounding in the price cannot disturb the round trip.
        p.price = p.costPrice = 1.5;
        p.createdAt = p.updatedAt = QDateTime::currentDateTime();
        await(products->create(p));
    }
    // Read back from the database rather than kept from the loop, so the comparison starts from
    // what was really stored. It also includes the three products of the fixture, 63 in all.
    const std::vector<ProductEntity> before = existing();
    QFuture<ProductCsvImportResult> f =
        ProductCsvImport::start(productStockCsv(before, {}).toUtf8(), "b1", before, services());
    ASSERT_TRUE(finishes(f, 60000));
    // Compares the whole summary: 63 updated and the other counters at their defaults. A product
    // that was not recognised and came in as a new one would show here.
    EXPECT_EQ(f.result().counts, (ProductCsvImportSummary{.updated = qint64(before.size())}));
    std::map<QString, ProductEntity> after;
    // Keyed by id because the two lists need not come in the same order. A product missing
    // afterwards would read as an empty entity below and fail on its name.
    for (ProductEntity& p : existing()) after[p.id] = p;
    ASSERT_EQ(after.size(), before.size());
    for (const ProductEntity& p : before) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_EQ(after[p.id].name, p.name);
        EXPECT_EQ(after[p.id].description, p.description);
        EXPECT_EQ(after[p.id].barcode, p.barcode);
    }
}

}  // namespace
