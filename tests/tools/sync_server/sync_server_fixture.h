/*
 * Runs a sync server for each test and talks to it over HTTP, with builders for the JSON to send
 * and a plain Reply to check. Requests share one path: push builds a body and goes through post
 * and postRaw, pull goes through get, and both ways end in finish, which waits for the answer and
 * unpacks it. Tests can also look straight into the server's state through server and business().
 * The row builders use fixed values, so a test can compare what comes back with what it sent.
 */
#pragma once

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <memory>
#include <stdexcept>

#include "json.h"
#include "sync_test_server.h"

namespace sync_server_test {

inline constexpr char kCode[] = "K7QX2MZP9A";
inline constexpr char kBusiness[] = "b-1";
// The upper limit of a single wait, in milliseconds. A wait ends as soon as its signal comes, so
// passing tests do not spend this time.
inline constexpr int kWaitMs = 15000;

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    Json json;

    // HTTP header names ignore case, and so does this search. The first of several equal names
    // wins, and a missing one gives an empty array.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        }
        return {};
    }
    std::string errorText() const { return json.value("error", std::string()); }
};

// Table, op and payload are not checked, so tests can also build records that the server has to
// leave out.
inline Json record(const char* table, const QString& rowId, Json payload,
                   const char* op = "upsert") {
    Json r = Json::object();
    r["table"] = table;
    r["row_id"] = rowId.toStdString();
    r["op"] = op;
    r["payload"] = std::move(payload);
    return r;
}

inline Json businessRow(const QString& id, const QString& code, const char* digest = nullptr) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["name"] = "Corner Shop";
    row["discount_value"] = 12.5;
    row["sync_enabled"] = 1;
    row["sync_code"] = code.toStdString();
    // Without a digest the column is sent as null, not left out.
    row["recovery_code_hash"] = digest ? Json(digest) : Json(nullptr);
    row["created_at"] = 1714572189;
    row["sync_status"] = "pending";
    row["app_type"] = "";
    return row;
}

// Passing another business id makes a row that does not belong to the business it is pushed to.
inline Json productRow(const QString& id, const QString& business = kBusiness) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["business_id"] = business.toStdString();
    row["name"] = "Tea";
    // 19.99 has no exact binary form, so a number written back with too many digits would show up
    // in the text.
    row["price"] = 19.99;
    row["cost_price"] = 3.33;
    row["image"] = nullptr;
    row["created_at"] = 1714572189;
    row["updated_at"] = 1714572190;
    row["sync_status"] = "pending";
    return row;
}

inline Json adjustmentRow(const QString& id, const QString& productId) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["business_id"] = kBusiness;
    row["product_id"] = productId.toStdString();
    row["quantity_delta"] = 5;
    row["reason_code"] = "purchase";
    row["created_at"] = 1714572200;
    row["sync_status"] = "pending";
    return row;
}

inline Json pushBody(const QString& deviceId, std::vector<Json> records,
                     const QString& code = kCode) {
    Json body = Json::object();
    body["sync_code"] = code.toStdString();
    body["device_id"] = deviceId.toStdString();
    body["app_type"] = "";
    body["sent_at"] = "2026-12-18T10:00:00.000Z";
    // An empty vector becomes [] and not null, so the key holds an array even in a push without
    // records.
    body["records"] = Json(std::move(records));
    return body;
}

// A server on a port of the system's choosing, and a client that talks to it the way a
// device does.
class SyncServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The call gives the port it listens on, and 0 stands for failure.
        ASSERT_NE(server.listenOnLoopback(), 0);
        // Proxy settings of the machine must not redirect requests meant for the loopback address.
        network.setProxy(QNetworkProxy::NoProxy);
    }

    QUrl url(const QString& script, const QString& prefix = QStringLiteral("/api")) const {
        QUrl base = server.baseUrl(prefix);
        // Path and query are set apart because setPath would encode the question mark. For
        // "sync_pull.php?after_cursor=0" q is 13, which gives the path /api/sync_pull.php and the
        // query after_cursor=0. Without a query q is -1, and left(-1) returns the whole script
        // name.
        const qsizetype q = script.indexOf(QLatin1Char('?'));
        base.setPath(prefix + QLatin1Char('/') + script.left(q));
        if (q >= 0) base.setQuery(script.mid(q + 1));
        return base;
    }

    Reply finish(QNetworkReply* raw) {
        // Takes over the reply, which is deleted when this function returns, so callers must not
        // touch the raw pointer afterwards.
        std::unique_ptr<QNetworkReply> reply(raw);
        // A finished reply does not signal again, so waiting for it would run into the time limit.
        if (!reply->isFinished()) {
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            EXPECT_TRUE(finished.wait(kWaitMs));
        }
        Reply out;
        // Stays 0 when no HTTP answer came, because the attribute is then missing.
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.error = reply->error();
        out.body = reply->readAll();
        out.headers = reply->rawHeaderPairs();
        out.json = json_io::parse(out.body);
        return out;
    }

    Reply get(const QString& script, const QString& code = kCode) {
        QNetworkRequest request(url(script));
        // Null and empty differ here: QString() sends no header at all, while "" sends an empty
        // one.
        if (!code.isNull()) request.setRawHeader(kSyncCodeHeader, code.toUtf8());
        return finish(network.get(request));
    }

    Reply postRaw(const QUrl& target, const QByteArray& body, const QByteArray& contentType,
                  const QString& code) {
        QNetworkRequest request(target);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!code.isNull()) request.setRawHeader(kSyncCodeHeader, code.toUtf8());
        return finish(network.post(request, body));
    }

    // Sends no code header unless one is passed, unlike get and push, which default to kCode.
    Reply post(const QString& script, const Json& body, const QString& code = QString()) {
        return postRaw(url(script), json_io::dump(body), "application/json; charset=utf-8", code);
    }

    // The code travels twice, in the body and in the header, and both get the same value.
    Reply push(const QString& deviceId, std::vector<Json> records, const QString& code = kCode) {
        return post(QStringLiteral("sync_push.php"), pushBody(deviceId, std::move(records), code),
                    code);
    }

    // Always asks to leave out the device's own changes; a test that wants them has to build the
    // query itself and call get.
    Reply pull(const QString& deviceId, int64_t afterCursor = 0, const QString& code = kCode,
               int limit = 400) {
        return get(QStringLiteral("sync_pull.php?after_cursor=%1&limit=%2&device_id=%3&app_type="
                                  "&exclude_device_id=1")
                       .arg(afterCursor)
                       .arg(limit)
                       .arg(deviceId),
                   code);
    }

    // The business kBusiness under kCode, seeded by device "d1".
    void seedBusiness(const char* digest = nullptr) {
        const Reply seeded =
            push(QStringLiteral("d1"),
                 {record("businesses", kBusiness, businessRow(kBusiness, kCode, digest))});
        ASSERT_EQ(seeded.status, 200) << seeded.body.toStdString();
    }

    // The server's record of kBusiness; a test that expects it fails (by the exception)
    // when it is missing.
    BusinessRecord& business() {
        BusinessRecord* b = server.state().businessById(kBusiness);
        if (!b) throw std::runtime_error("the server holds no business b-1");
        return *b;
    }

    // Declared before network and so destroyed after it: the client goes away while the server
    // still exists.
    SyncTestServer server;
    QNetworkAccessManager network;
};

// The ids of the changes of a pull answer, as "table/row_id".
inline std::vector<std::string> changeIds(const Reply& reply) {
    std::vector<std::string> ids;
    // An answer without the key, such as an error, gives an empty list just like one with no
    // changes.
    for (const Json& change : reply.json.value("changes", Json::array())) {
        ids.push_back(change.value("table", std::string()) + "/" +
                      change.value("row_id", std::string()));
    }
    return ids;
}

}  // namespace sync_server_test
