#include <map>
#include <set>

#include "data/sync/sync_fixture.h"
#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

Json jsonValue(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* t = std::get_if<QString>(&value)) return t->toStdString();
    if (const auto* b = std::get_if<QByteArray>(&value)) return b->toBase64().toStdString();
    return nullptr;
}

// The change record of a pending row, with only the adjustments the push makes that decide
// whether the server takes the row: tombstones name their target, products go without
// stock, the business row carries the pairing code.
Json changeRecordOf(const PendingSyncRow& row) {
    Json payload = Json::object();
    for (const auto& [name, value] : row.values) payload[name.toStdString()] = jsonValue(value);
    if (row.table == QLatin1String("sync_tombstones")) {
        Json target = Json::object();
        target["business_id"] = payload["business_id"];
        target["deleted_at"] = payload["deleted_at"];
        return record(payload["target_table"].get<std::string>().c_str(),
                      QString::fromStdString(payload["target_row_id"].get<std::string>()), target,
                      "delete");
    }
    if (row.table == QLatin1String("products")) payload.erase("stock_qty");
    if (row.table == QLatin1String("businesses")) {
        payload.erase("recovery_code_acknowledged_at");
        payload["sync_code"] = kCode;
        payload["app_type"] = "";
    }
    const std::string table = row.table.toStdString();
    return record(table.c_str(), row.id, payload);
}

// The app's own pending rows, one of every synchronised table and a tombstone, are all taken
// and handed to another device as they were sent.
TEST_F(SyncServerTest, EveryPendingRowOfTheAppIsAppliedAndPulledBackAsSent) {
    TestDb db;
    backoffice_test::seedBusinessTree(db, QStringLiteral("b-1"));
    const std::vector<PendingSyncRow> rows =
        await(db.db->pendingSyncRowsForBusiness(QStringLiteral("b-1")));
    ASSERT_EQ(rows.size(), 14u);

    std::vector<Json> records;
    Json expectedApplied = Json::object();
    for (const PendingSyncRow& row : rows) {
        records.push_back(changeRecordOf(row));
        const Json& r = records.back();
        expectedApplied[r["table"].get<std::string>()].push_back(r["row_id"]);
    }
    const Reply seeded = push(QStringLiteral("d1"), {records.front()});
    ASSERT_EQ(seeded.status, 200) << seeded.body.toStdString();
    const Reply pushed = push(QStringLiteral("d1"), records);
    ASSERT_EQ(pushed.status, 200) << pushed.body.toStdString();

    // The server's applied lists follow its own parent-first order; compare them as sets.
    std::map<std::string, std::set<std::string>> applied;
    std::map<std::string, std::set<std::string>> expected;
    for (const auto& [table, ids] : pushed.json["applied"].items()) {
        for (const Json& id : ids) applied[table].insert(id.get<std::string>());
    }
    for (const auto& [table, ids] : expectedApplied.items()) {
        for (const Json& id : ids) expected[table].insert(id.get<std::string>());
    }
    EXPECT_EQ(applied, expected);

    const Reply pulled = pull(QStringLiteral("d2"), seeded.json["server_cursor"].get<int64_t>());
    ASSERT_EQ(pulled.json["changes"].size(), records.size());
    std::map<std::string, std::string> sent;
    for (const Json& r : records) {
        sent[r["table"].get<std::string>() + "/" + r["row_id"].get<std::string>()] =
            json_io::dump(r);
    }
    for (const Json& change : pulled.json["changes"]) {
        const std::string key =
            change["table"].get<std::string>() + "/" + change["row_id"].get<std::string>();
        Json expectedChange = json_io::parse(QByteArray::fromStdString(sent[key]));
        expectedChange["payload"].erase("app_type");
        EXPECT_EQ(change, expectedChange) << key;
    }
}

}  // namespace
}  // namespace sync_server_test
