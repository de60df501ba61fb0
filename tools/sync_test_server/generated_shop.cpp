/*
 * Writes a snapshot's tables as JSON text straight to a device, mixing the rows a business really
 * has with rows made up on the spot. writeGeneratedTables goes through syncTables() in order,
 * opens an array for each table, writes the stored rows and then passes the same writer and comma
 * flag to generatedRows for the made-up ones. Ids, prices and times are computed from a row's
 * index, so rows of different tables refer to each other without anything being remembered between
 * tables. The text collects in Writer's buffer, and its last piece reaches the device when the
 * writer is destroyed.
 */
#include "generated_shop.h"

#include <cstdio>
#include <string>

#include "business_record.h"
#include "json.h"
#include "sync_tables.h"

namespace {

// Creation time of the products, of sale 0 and of the made-up business row. Being fixed, it keeps
// the generated rows the same from run to run.
constexpr int64_t kBaseTime = 1765000000;

// The kind fills the first group in hex, so equal numbers of different kinds give different ids; n
// fills the last group in decimal. uuid('p', 7) is 00000070-0000-4000-8000-000000000007, since 'p'
// is 0x70.
std::string uuid(char kind, int64_t n) {
    char out[48];
    std::snprintf(out, sizeof out, "%08x-0000-4000-8000-%012lld", unsigned(kind),
                  static_cast<long long>(n));
    return out;
}

// Both the sale's total and its number of item and stock rows come from here, so they agree. The
// result must not exceed 4, because row numbers are built as sale * 4 + line.
int linesOf(int64_t sale) { return sale % 2 == 0 ? 3 : 4; }

// Appends to a buffer and hands it to the device in large pieces.
class Writer {
public:
    // The extra 8192 bytes leave room for the piece that crosses the threshold, so the buffer need
    // not grow for a row of ordinary size.
    explicit Writer(QIODevice& out) : out_(out) { buffer_.reserve(kFlushAt + 8192); }
    // Writes what is left below the threshold, so the device has to outlive the writer.
    ~Writer() { flush(); }
    void add(const std::string& text) {
        buffer_ += text;
        if (buffer_.size() >= kFlushAt) flush();
    }
    void add(const char* text) {
        buffer_ += text;
        if (buffer_.size() >= kFlushAt) flush();
    }
    void flush() {
        out_.write(buffer_.data(), qint64(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;
    QIODevice& out_;
    std::string buffer_;
};

// Stands in when the business has no stored row of its own. The id and sync code come from the
// record; the rest is fixed.
std::string businessRow(const BusinessRecord& business) {
    Json row = Json::object();
    row["id"] = business.id.toStdString();
    row["name"] = "Generated shop";
    row["phone"] = "+1 555 0100";
    row["address"] = "1 Market Street";
    row["currency"] = "USD";
    row["allow_credit_sales"] = true;
    row["block_sale_when_out_of_stock"] = false;
    row["discount_enabled"] = false;
    row["discount_mode"] = "percent";
    row["discount_value"] = 0;
    row["tax_percent"] = 7.5;
    row["service_charge_percent"] = 0;
    row["min_stock_quantity_alert"] = 5;
    row["sync_enabled"] = true;
    row["sync_code"] = business.syncCode.toStdString();
    row["created_at"] = kBaseTime;
    return json_io::dumpText(row);
}

// Takes over `first` from the caller: it is false when the array already holds a row, and then the
// first generated row starts with a comma. A table other than the five handled here gets no rows.
void generatedRows(Writer& w, const QString& table, const std::string& businessId,
                   const GeneratedShop& shop, bool& first) {
    // Each format below has to fit in this array with its arguments filled in, because put copies
    // as many characters as snprintf reports, and snprintf reports the full length even for text
    // it had to cut.
    char row[1024];
    const auto put = [&](int n) {
        if (!first) w.add(",");
        first = false;
        w.add(std::string(row, size_t(n)));
    };
    const char* b = businessId.c_str();
    if (table == QLatin1String("products")) {
        for (int p = 0; p < shop.products; ++p) {
            // Prices repeat every 40 products and costs every 30. Product 41 costs 3.50 (2 + 1),
            // was bought for 12.25 (1 + 11), and has SKU-000041 and barcode 0000000000041.
            put(std::snprintf(row, sizeof row,
                              "{\"id\":\"%s\",\"business_id\":\"%s\",\"name\":\"Product %d\","
                              "\"description\":\"A product of the generated shop\","
                              "\"price\":%d.50,\"cost_price\":%d.25,\"stock_qty\":1000,"
                              "\"sku\":\"SKU-%06d\",\"barcode\":\"%013d\",\"image\":null,"
                              "\"category_id\":null,\"is_available\":true,\"is_service\":false,"
                              "\"tracks_stock\":true,\"created_at\":%lld,\"updated_at\":%lld}",
                              uuid('p', p).c_str(), b, p, 2 + p % 40, 1 + p % 30, p, p,
                              static_cast<long long>(kBaseTime),
                              static_cast<long long>(kBaseTime)));
        }
        return;
    }
    const bool sales = table == QLatin1String("sales");
    const bool payments = table == QLatin1String("sale_payment_splits");
    const bool items = table == QLatin1String("sale_items");
    const bool moves = table == QLatin1String("stock_adjustments");
    if (!sales && !payments && !items && !moves) return;
    // Each of the four tables runs through all sales again and recomputes the same sale id, time
    // and line count, which is what makes their rows match.
    for (int64_t s = 0; s < shop.sales; ++s) {
        const long long at = static_cast<long long>(kBaseTime + s * 60);
        const std::string sale = uuid('s', s);
        const int lines = linesOf(s);
        if (sales) {
            // The amounts equal the lines at 3.00 each: sale 1 has 4 lines, so it totals 12.00.
            // Sequence and sale number count from one, so this sale is TM-T1-00002.
            put(std::snprintf(
                row, sizeof row,
                "{\"id\":\"%s\",\"business_id\":\"%s\",\"total_amount\":%d.00,"
                "\"discount_amount\":0,\"service_charge_amount\":0,\"tax_amount\":0,"
                "\"final_amount\":%d.00,\"payment_method\":\"Cash\",\"created_at\":%lld,"
                "\"user_id\":null,\"device_id\":\"generated-device\",\"device_code\":\"T1\","
                "\"device_sequence\":%lld,\"sale_number\":\"TM-T1-%05lld\",\"refunded_at\":null,"
                "\"customer_id\":null,\"sale_type\":\"retail\",\"paid_amount\":%d.00,"
                "\"balance_amount\":0,\"payment_status\":\"paid\",\"order_status\":\"closed\","
                "\"table_name\":null,\"table_number\":null}",
                sale.c_str(), b, lines * 3, lines * 3, at, static_cast<long long>(s + 1),
                static_cast<long long>(s + 1), lines * 3));
        } else if (payments) {
            put(std::snprintf(row, sizeof row,
                              "{\"id\":\"%s\",\"sale_id\":\"%s\",\"method_name\":\"Cash\","
                              "\"amount\":%d.00}",
                              uuid('m', s).c_str(), sale.c_str(), lines * 3));
        } else {
            for (int l = 0; l < lines; ++l) {
                // Four numbers are set aside per sale, so no two lines share one: sale 0 uses 0 to
                // 2 and leaves 3 out, sale 1 uses 4 to 7.
                const int64_t n = s * 4 + l;
                // Lines walk through the catalogue and wrap round: with 200 products, sale 50
                // starts at number 200, which is product 0 again. Sales therefore need at least
                // one product.
                const std::string product = uuid('p', n % shop.products);
                if (items) {
                    put(std::snprintf(row, sizeof row,
                                      "{\"id\":\"%s\",\"sale_id\":\"%s\",\"product_id\":\"%s\","
                                      "\"quantity\":1,\"price\":3.00,\"total\":3.00,"
                                      "\"item_status\":\"served\"}",
                                      uuid('i', n).c_str(), sale.c_str(), product.c_str()));
                } else {
                    // Takes one piece off stock, matching the quantity of 1 in the item row with
                    // the same number, and names the sale in the note.
                    put(std::snprintf(row, sizeof row,
                                      "{\"id\":\"%s\",\"business_id\":\"%s\",\"product_id\":\"%s\","
                                      "\"quantity_delta\":-1,\"reason_code\":\"pos_sale\","
                                      "\"note\":\"Sale TM-T1-%05lld\",\"created_at\":%lld,"
                                      "\"user_id\":null}",
                                      uuid('a', n).c_str(), b, product.c_str(),
                                      static_cast<long long>(s + 1), at));
                }
            }
        }
    }
}

}  // namespace

void writeGeneratedTables(QIODevice& out, const BusinessRecord& business,
                          const GeneratedShop& shop) {
    Writer w(out);
    const std::string businessId = business.id.toStdString();
    w.add("{");
    bool firstTable = true;
    for (const QString& table : syncTables()) {
        if (!firstTable) w.add(",");
        firstTable = false;
        w.add(json_io::dumpText(Json(table.toStdString())));
        w.add(":[");
        // One flag covers stored, fallback and generated rows, so the commas come out right
        // whichever of them are present.
        bool first = true;
        const auto stored = business.rows.find(table.toStdString());
        if (stored != business.rows.end()) {
            for (const auto& [id, row] : stored->items()) {
                if (!first) w.add(",");
                first = false;
                w.add(json_io::dumpText(row));
            }
        }
        // `first` still being true means that no stored business row was written.
        if (table == QLatin1String("businesses") && first) {
            w.add(businessRow(business));
            first = false;
        }
        generatedRows(w, table, businessId, shop, first);
        w.add("]");
    }
    w.add("}");
}
