#include <QDateTime>
#include <algorithm>

#include "handler_support.h"
#include "script_handlers.h"
#include "sync_tables.h"

namespace {

using namespace handler_support;

struct PushedRecord {
    int rank = 0;
    QString table;
    QString rowId;
    QString op;
    Json payload;
};

// The records that name one of the synchronised tables with a text id, a known operation
// and an object payload, parents first; the rest are left out of "applied", so the device
// marks them failed. The payloads are moved out of the request, which is not read again.
std::vector<PushedRecord> usableRecords(Json& records) {
    std::vector<PushedRecord> out;
    for (Json& record : records) {
        const auto table = json_io::text(record, "table");
        const auto rowId = json_io::text(record, "row_id");
        const auto payload = record.is_object() ? record.find("payload") : record.end();
        if (!table || !rowId || rowId->isEmpty() || payload == record.end() ||
            !payload->is_object()) {
            continue;
        }
        const int rank = syncTableRank(*table);
        if (rank < 0) continue;
        const QString op = json_io::text(record, "op").value_or(QStringLiteral("upsert")).toLower();
        if (op != QLatin1String("upsert") && op != QLatin1String("delete")) continue;
        out.push_back({rank, *table, *rowId, op, std::move(*payload)});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const PushedRecord& a, const PushedRecord& b) { return a.rank < b.rank; });
    return out;
}

// The id of the first business row among the records, which names the business a new or
// rotated code belongs to.
std::optional<QString> pushedBusinessId(const Json& records) {
    for (const Json& record : records) {
        if (json_io::text(record, "table") != QStringLiteral("businesses")) continue;
        const auto rowId = json_io::text(record, "row_id");
        if (rowId && !rowId->isEmpty()) return rowId;
    }
    return std::nullopt;
}

bool belongsToBusiness(const BusinessRecord& business, const PushedRecord& record) {
    if (record.table == QLatin1String("businesses")) {
        const auto id = json_io::text(record.payload, "id");
        return record.rowId == business.id && (!id || *id == business.id);
    }
    const auto it = record.payload.find("business_id");
    if (it == record.payload.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    const QString owner = json_io::toText(*it);
    return owner.isEmpty() || owner == business.id;
}

// The business row as the server keeps it: under its current code, without the request's
// app type, and teaching the server the recovery code digest.
Json acceptBusinessRow(BusinessRecord& business, Json payload) {
    payload.erase("app_type");
    payload["sync_code"] = business.syncCode.toStdString();
    const auto digest = json_io::text(payload, "recovery_code_hash");
    if (digest && !digest->trimmed().isEmpty())
        business.recoveryDigest = digest->trimmed().toLower();
    business.updatedAt = QDateTime::currentSecsSinceEpoch();
    return payload;
}

bool productKnown(const BusinessRecord& business, const Json& adjustment) {
    const auto productId = json_io::text(adjustment, "product_id");
    return !productId || productId->isEmpty() ||
           business.row(QStringLiteral("products"), *productId) != nullptr;
}

void releaseHeldAdjustments(BusinessRecord& business, const QString& productId) {
    std::vector<ChangeEntry> waiting;
    waiting.swap(business.heldAdjustments);
    for (ChangeEntry& held : waiting) {
        if (json_io::text(held.payload, "product_id") == productId) {
            business.appendChange(std::move(held));
        } else {
            business.heldAdjustments.push_back(std::move(held));
        }
    }
}

// Applies one record and logs it; a stock adjustment of a product the server does not hold
// yet waits for that product.
void applyRecord(BusinessRecord& business, const QString& deviceId, PushedRecord record) {
    ChangeEntry change{0, deviceId, record.table, record.rowId, record.op, {}};
    if (record.op == QLatin1String("delete")) {
        if (isSoftDeleteTable(record.table)) {
            business.upsertRow(record.table, record.rowId, record.payload);
        } else {
            business.eraseRow(record.table, record.rowId);
        }
        change.payload = std::move(record.payload);
        business.appendChange(std::move(change));
        return;
    }
    if (record.table == QLatin1String("businesses")) {
        record.payload = acceptBusinessRow(business, std::move(record.payload));
    }
    business.upsertRow(record.table, record.rowId, record.payload);
    change.payload = std::move(record.payload);
    if (record.table == QLatin1String("stock_adjustments") &&
        !productKnown(business, change.payload)) {
        business.heldAdjustments.push_back(std::move(change));
        return;
    }
    business.appendChange(std::move(change));
    if (record.table == QLatin1String("products")) releaseHeldAdjustments(business, record.rowId);
}

void rememberNumberingDevice(BusinessRecord& business, const QString& deviceId, const Json& body) {
    const Json* device = json_io::object(body, "numbering_device");
    if (!device || deviceId.isEmpty()) return;
    const auto code = json_io::text(*device, "device_code");
    if (code && !code->trimmed().isEmpty()) {
        business.deviceCodes[deviceId] = code->trimmed().toUpper();
    }
}

}  // namespace

namespace script_handlers {

// Seed pushes and batches alike. The business is the one the header's code belongs to; an
// unknown code is accepted only together with a business row, which either creates the
// business or, when the business is known under another code, rotates its code.
HttpReply syncPush(SyncServerState& state, const HttpRequest& request) {
    auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const QString code = headerSyncCode(request);
    if (code.isEmpty()) return missingSyncCode();
    const auto recordsIt = body->find("records");
    if (recordsIt == body->end() || !recordsIt->is_array()) {
        return HttpReply::error(400, QStringLiteral("records must be an array"));
    }
    Json& records = *recordsIt;
    const std::optional<QString> businessId = pushedBusinessId(records);

    bool rotated = false;
    BusinessRecord* business =
        state.businessByCode(code, SyncServerState::CodeMatch::currentOrRetired);
    if (business) {
        if (businessId && *businessId != business->id) return syncCodeLinkedElsewhere();
    } else if (!businessId) {
        return unknownSyncCode();
    } else if ((business = state.businessById(*businessId))) {
        state.rotateSyncCode(*business, code);
        rotated = true;
    } else {
        business = &state.createBusiness(*businessId, code);
    }

    const QString deviceId = json_io::text(*body, "device_id").value_or(QString());
    const int64_t cursorBefore = business->lastCursor;
    Json applied = Json::object();
    for (PushedRecord& record : usableRecords(records)) {
        if (!belongsToBusiness(*business, record)) continue;
        const std::string table = record.table.toStdString();
        const std::string rowId = record.rowId.toStdString();
        applyRecord(*business, deviceId, std::move(record));
        applied[table].push_back(rowId);
    }
    rememberNumberingDevice(*business, deviceId, *body);

    Json reply = Json::object();
    reply["ok"] = true;
    reply["applied"] = std::move(applied);
    reply["auth_epoch"] = business->authEpoch;
    reply["pairing_code_changed"] = rotated;
    reply["server_cursor"] = business->lastCursor;
    if (business->lastCursor != cursorBefore) state.announceChanges(business->id, deviceId);
    return HttpReply::json(reply);
}

}  // namespace script_handlers
