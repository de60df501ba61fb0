#include <QTemporaryFile>

#include "generated_shop.h"
#include "handler_support.h"
#include "script_handlers.h"
#include "sync_tables.h"

namespace {

using namespace handler_support;

// The small record a device compares at start-up to decide whether to fetch the export.
// The server keeps no stored snapshots, so their count is 0 and their time none.
Json exportMeta(const BusinessRecord& business) {
    Json meta = Json::object();
    meta["ok"] = true;
    meta["business_id"] = business.id.toStdString();
    meta["updated_at"] = business.updatedAt;
    meta["auth_epoch"] = business.authEpoch;
    meta["sync_enabled_remote"] = business.syncEnabled;
    meta["sync_policy_epoch"] = business.policyEpoch;
    meta["snapshots_count"] = 0;
    meta["snapshots_updated_at"] = nullptr;
    meta["server_cursor"] = business.lastCursor;
    return meta;
}

// The snapshot of a generated shop, written to a temporary file and sent from there: such a
// shop is larger than anything worth holding in memory.
HttpReply generatedSnapshot(const BusinessRecord& business, const Json* recovered) {
    auto file = std::make_shared<QTemporaryFile>();
    if (!file->open()) return HttpReply::error(500, QStringLiteral("no room for the snapshot"));
    const auto text = [&](const std::string& part) {
        file->write(part.data(), qint64(part.size()));
    };
    text("{\"ok\":true,\"business_id\":" + json_io::dumpText(Json(business.id.toStdString())) +
         ",\"tables\":");
    writeGeneratedTables(*file, business, *business.generated);
    text(",\"server_cursor\":" + std::to_string(business.lastCursor));
    text(",\"auth_epoch\":" + std::to_string(business.authEpoch));
    if (recovered) text(",\"business\":" + json_io::dumpText(*recovered));
    text("}");
    file->flush();
    HttpReply reply;
    reply.bodyFile = std::move(file);
    return reply;
}

// The snapshot reply, with `business` last when given (a recovery).
HttpReply snapshot(const BusinessRecord& business, const Json* recovered = nullptr) {
    if (business.generated) return generatedSnapshot(business, recovered);
    std::string body = "{\"ok\":true,\"business_id\":";
    body += json_io::dumpText(Json(business.id.toStdString()));
    body += ",\"tables\":";
    body += snapshotTablesText(business);
    body += ",\"server_cursor\":" + std::to_string(business.lastCursor);
    body += ",\"auth_epoch\":" + std::to_string(business.authEpoch);
    if (recovered) body += ",\"business\":" + json_io::dumpText(*recovered);
    body += '}';
    HttpReply reply;
    reply.body = QByteArray(body.data(), qsizetype(body.size()));
    return reply;
}

}  // namespace

namespace script_handlers {

// The full snapshot of the business, or with mode=meta its metadata. Only the current code
// opens it: a retired code no longer lets a device join.
HttpReply exportBusiness(SyncServerState& state, const HttpRequest& request) {
    const auto found = businessFromHeader(state, request, SyncServerState::CodeMatch::currentOnly);
    if (found.error) return *found.error;
    const QString mode = request.queryValue(QStringLiteral("mode"));
    if (mode == QLatin1String("meta")) return HttpReply::json(exportMeta(*found.business));
    if (!mode.isEmpty()) return HttpReply::error(400, QStringLiteral("unknown mode"));
    return snapshot(*found.business);
}

// The snapshot of the business whose recovery code digest matches, with the business and
// its current pairing code.
HttpReply recoverBusiness(SyncServerState& state, const HttpRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const auto code = json_io::text(*body, "recovery_code");
    if (!code || code->trimmed().isEmpty()) {
        return HttpReply::error(400, QStringLiteral("missing recovery_code"));
    }
    const QString digest = recoveryCodeDigest(*code);
    for (const BusinessRecord* candidate : state.businesses()) {
        if (candidate->recoveryDigest.isEmpty() || candidate->recoveryDigest != digest) continue;
        Json business = Json::object();
        business["id"] = candidate->id.toStdString();
        const Json* row = candidate->row(QStringLiteral("businesses"), candidate->id);
        business["name"] = row && row->contains("name") ? row->at("name") : Json(nullptr);
        business["sync_code"] = candidate->syncCode.toStdString();
        return snapshot(*candidate, &business);
    }
    return HttpReply::error(404, QStringLiteral("unknown recovery code"));
}

}  // namespace script_handlers
