/*
 * Seeded fuzzing of the answers a sync device gets from its server: a mutator installed on the
 * test server alters replies after they are made, and the engine must end each pass in a logged
 * outcome. The fixture seeds two business trees and switches sync on for b1, so b2's rows show
 * whether a bent answer reached beyond its business. A loopback peer that records what it receives
 * is the target of bent redirects. The first test compares database rows and file names before and
 * after each case, the second bends the realtime socket's token answers. The mutator has to be
 * installed before the engine is created, and the peer has to listen before its port is read.
 */
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

#include "core/database/daos/business_dao.h"
#include "core/database/schema_creation.h"
#include "reliability/support/database_snapshot.h"
#include "sync/engine/sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

using reliability::filesBelow;
using reliability::SnapshotScope;

// An unset variable or one that is not a number reads as 0, and like a negative number it falls
// back to 250 cases.
int fuzzCases() {
    const int asked = qEnvironmentVariableIntValue("TALLYMAR_RELIABILITY_FUZZ_CASES");
    return asked > 0 ? asked : 250;
}

// A peer somewhere else on the loopback that a bent answer may send the device to; it keeps
// whatever reaches it and answers nothing.
class ElsewherePeer : public QTcpServer {
public:
    ElsewherePeer() {
        // One newConnection signal can stand for several waiting connections, so the slot takes
        // them until none is left. Each socket is deleted once its other end closes; without that
        // it would stay until the server object goes.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket,
                        [this, socket] { received += socket->readAll(); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int connections = 0;
    QByteArray received;
};

// Bends the server's answers, seeded: JSON values of the wrong type, huge arrays, unknown
// and hostile table names, ids of another business, path-like texts, numbers past every
// range, broken bytes, and statuses the device does not expect (redirects elsewhere too).
class HostileReplies {
public:
    // The list must not be empty, as hostileChange() picks an entry from it without checking. The
    // URL gives scheme, host and port for redirects; its path is replaced at each use.
    HostileReplies(quint32 seed, QStringList foreignIds, QUrl elsewhere)
        : r_(seed), foreignIds_(std::move(foreignIds)), elsewhere_(std::move(elsewhere)) {}

    void operator()(const QString& script, const HttpRequest& request, HttpReply& reply) {
        // The other business is off and asks only for its switch: answered truly, it stays
        // off, so none of its rows may change.
        if (request.queryValue(QStringLiteral("business_id")) == QLatin1String("b2")) return;
        // One draw out of 100 picks the treatment: 0 to 24 leaves the answer true, 25 to 64 edits
        // its JSON, 65 to 84 breaks its bytes, 85 to 99 changes its status. With alwaysBend the
        // draw is 25 + 0..74, so the untouched range cannot come up and the other three keep their
        // proportions of 40, 20 and 15.
        const quint32 kind = alwaysBend ? 25 + r_.bounded(75u) : r_.bounded(100u);
        if (kind < 25) return;
        ++bent[script];
        // A body that does not parse to an object has no members to edit. It falls through to the
        // next test, which a kind below 65 also meets, so its bytes are bent instead and the
        // answer already counted as bent does not go out unchanged.
        if (kind < 65) {
            Json body = json_io::parse(reply.body);
            if (body.is_object()) {
                const int edits = 1 + int(r_.bounded(3u));
                // The edits add up on one object, so a later one may remove or overwrite what an
                // earlier one put in.
                for (int e = 0; e < edits; ++e) editObject(body);
                reply.body = json_io::dump(body);
                return;
            }
        }
        if (kind < 85) {
            bendBytes(reply.body);
            return;
        }
        bendStatus(script, reply);
    }

    // Bent answers by script name, read by the tests for their figures. An answer is counted when
    // it is chosen for bending, before the bend is made.
    std::map<QString, int> bent;
    bool alwaysBend = false;

private:
    // Mixes numbers with texts such as "id-7", so that a reader cannot settle on one element type
    // from the first entries.
    Json hugeArray(int n) {
        Json a = Json::array();
        for (int i = 0; i < n; ++i)
            a.push_back(r_.bounded(2u) ? Json(i) : Json("id-" + std::to_string(i)));
        return a;
    }

    Json hostileValue() {
        // Twenty equally likely draws, of which 0 to 18 have a case and 19 takes the default.
        switch (r_.bounded(20u)) {
            case 0:
                return "";
            case 1:
                return "../../../../etc/passwd";
            case 2:
                return "/tmp/tallymar_elsewhere.bin";
            case 3:
                return "C:\\Windows\\System32\\drivers\\etc\\hosts";
            case 4:
                return "sync_asset:../../outside.png";
            case 5:
                // The length 10 is needed: built from the pointer alone, the string would end at
                // the NUL and hold only "nul".
                return std::string("nul\0inside", 10);
            case 6:
                return 1e300;
            case 7:
                return -1e300;
            case 8:
                // The largest unsigned 64-bit number, which no signed 64-bit integer can hold.
                return 18446744073709551615ull;
            case 9:
                return -1;
            case 10:
                return 0.5;
            case 11:
                return true;
            case 12:
                return nullptr;
            case 13:
                return Json::array();
            case 14:
                return Json::object();
            case 15:
                return std::string(200000, 'x');
            case 16:
                return hugeArray(50000);
            case 17: {
                Json deep = Json::array();
                // Each turn wraps the value in one more array, so 300 turns around the empty one
                // give 301 levels.
                for (int i = 0; i < 300; ++i) deep = Json::array({deep});
                return deep;
            }
            case 18:
                return "'); DROP TABLE sales; --";
            default:
                // Just past the signed 64-bit limit of about 9.22e18, so converting it to such an
                // integer without a range check is undefined.
                return 9.3e18;
        }
    }

    // Builds a replacement for the "applied" member, which otherwise maps table names to lists of
    // row ids. The variants break one part each: the table name, the ownership of the ids, the
    // length of the list, its type, or, in the default, the outer object itself.
    Json hostileApplied() {
        Json applied = Json::object();
        Json ids = Json::array();
        // The ids of the other business go under real table names in case 4, so the device is told
        // that rows it never sent for this business were accepted.
        for (const QString& id : foreignIds_) ids.push_back(id.toStdString());
        switch (r_.bounded(8u)) {
            case 0:
                applied["no_such_table"] = Json::array({"x"});
                break;
            case 1:
                applied["sqlite_master"] = Json::array({"x"});
                break;
            case 2:
                applied["sales\"; DROP TABLE sales; --"] = Json::array({"x"});
                break;
            case 3:
                applied["../../../etc/passwd"] = Json::array({"x"});
                break;
            case 4:
                for (const char* table : {"sales", "products", "customers", "businesses",
                                          "sale_items", "sync_tombstones"})
                    applied[table] = ids;
                break;
            case 5:
                applied["products"] = hugeArray(100000);
                break;
            case 6:
                applied["customers"] = "not a list";
                break;
            default:
                applied = Json::array({"customers"});
                break;
        }
        return applied;
    }

    // A change record a pull might carry: rows of the other business, under its id or this
    // one's, unknown and hostile tables and columns, path-like images and logos, deletes of
    // rows that are not this business's.
    Json hostileChange() {
        // Drawn from all the foreign ids whatever the table, so a products record may carry the id
        // of a sale or of the business itself.
        const QString foreign = foreignIds_[r_.bounded(quint32(foreignIds_.size()))];
        Json payload = Json::object();
        std::string table = "products";
        switch (r_.bounded(9u)) {
            case 0:
                payload = {{"id", foreign.toStdString()}, {"business_id", "b2"}, {"name", "moved"}};
                break;
            case 1:
                payload = {{"id", foreign.toStdString()},
                           {"business_id", kBusiness},
                           {"name", "taken over"},
                           {"price", 1}};
                break;
            case 2:
                table = "sale_items";
                payload = {{"id", "bent-item"}, {"sale_id", "b2-sales"},
                           {"product_id", "x"}, {"quantity", 1},
                           {"price", 1},        {"total", 1}};
                break;
            case 3:
                table = r_.bounded(2u) ? "sqlite_master" : "sync_states";
                payload = {{"id", "x"}, {"business_id", kBusiness}, {"sql", "DROP TABLE sales"}};
                break;
            case 4:
                payload = {{"id", "bent-product"},    {"business_id", kBusiness},
                           {"name", "Bent"},          {"price", 2},
                           {"image", hostileValue()}, {"name\" TEXT); DROP TABLE sales; --", "x"}};
                break;
            case 5:
                table = "businesses";
                payload = {{"id", r_.bounded(2u) ? "b2" : kBusiness},
                           {"name", "Renamed"},
                           {"logo", "../../../../tmp/tallymar_logo.png"}};
                break;
            case 6:
                table = r_.bounded(2u) ? "customers" : "expenses";
                return {{"table", table},
                        {"row_id", foreign.toStdString()},
                        {"op", "delete"},
                        {"payload", {{"business_id", kBusiness}, {"deleted_at", 1}}}};
            case 7:
                table = "stock_adjustments";
                // The row names this business, but the product it moves is one of b2's. Applying
                // it to stock without checking the product's owner would alter a row the snapshot
                // watches.
                payload = {{"id", "bent-move"},           {"business_id", kBusiness},
                           {"product_id", "b2-products"}, {"quantity_delta", -5},
                           {"reason_code", "theft"},      {"created_at", 1}};
                break;
            default:
                // Not a record at all: a number, a text or a nested array stands where the list of
                // changes should hold an object.
                return hostileValue();
        }
        // The row id repeats the payload's id, so these upserts agree with themselves and cannot
        // be turned down merely for a mismatch between the two. The delete and the bare value
        // return earlier because they do not have this shape.
        return {{"table", table},
                {"row_id", payload.value("id", std::string("x"))},
                {"op", "upsert"},
                {"payload", payload}};
    }

    // Makes one edit. A body with "changes" has them replaced by one to six hostile records half
    // of the time; otherwise one of seven equally likely draws applies, two of which overwrite a
    // random member. The branches that assign by name also add members the script's real answer
    // does not have.
    void editObject(Json& body) {
        if (body.contains("changes") && r_.bounded(2u)) {
            Json changes = Json::array();
            const int n = 1 + int(r_.bounded(6u));
            for (int i = 0; i < n; ++i) changes.push_back(hostileChange());
            body["changes"] = std::move(changes);
            return;
        }
        switch (r_.bounded(7u)) {
            case 0:
            case 1: {
                // An earlier edit may have erased the last member. With nothing left, begin()
                // equals end() and must not be dereferenced, so this edit does nothing.
                if (body.empty()) break;
                auto it = body.begin();
                std::advance(it, r_.bounded(quint32(body.size())));
                it.value() = hostileValue();
                break;
            }
            case 2:
                body["applied"] = hostileApplied();
                break;
            case 3:
                if (!body.empty()) {
                    auto it = body.begin();
                    std::advance(it, r_.bounded(quint32(body.size())));
                    body.erase(it);
                }
                break;
            case 4:
                // Either a number far outside every integer type or the largest signed 64-bit
                // value, which overflows if one is added to it. The flag below is sent as the
                // number 1 half of the time instead of a boolean.
                body["auth_epoch"] = r_.bounded(2u) ? Json(1e300) : Json(9223372036854775807ll);
                body["pairing_code_changed"] = r_.bounded(2u) ? Json(1) : Json(true);
                break;
            case 5:
                body["sync_policy_epoch"] = r_.bounded(2u) ? Json(1e300) : Json(-1e300);
                body["sync_enabled_remote"] = r_.bounded(2u) ? Json("true") : Json(1);
                break;
            default:
                body["device_code"] = hostileValue();
                break;
        }
    }

    // Leaves the status alone, so an HTML page, an unfinished text or an empty body arrives under
    // whatever status the server had set.
    void bendBytes(QByteArray& body) {
        switch (r_.bounded(7u)) {
            case 0:
                // The new length is at most size - 1, so a body that is not empty loses at least
                // its last byte.
                body.truncate(body.isEmpty() ? 0 : r_.bounded(quint32(body.size())));
                break;
            case 1:
                for (int i = 0; i < 4 && !body.isEmpty(); ++i)
                    body[r_.bounded(quint32(body.size()))] = char(r_.bounded(256u));
                break;
            case 2:
                // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, and 0xc3 opens a two-byte
                // character that the following ASCII byte does not complete.
                body.insert(body.isEmpty() ? 0 : r_.bounded(quint32(body.size())), "\xff\xfe\xc3");
                break;
            case 3:
                body = "<html><body>502 Bad Gateway</body></html>";
                break;
            case 4:
                // Nothing but opening brackets, 200000 deep: a parser that calls itself for each
                // level would run out of stack before it reached the end of the text.
                body = QByteArray(200000, '[');
                break;
            case 5:
                body = r_.bounded(2u) ? "null" : "[{\"ok\":true}]";
                break;
            default:
                body.clear();
                break;
        }
    }

    void bendStatus(const QString& script, HttpReply& reply) {
        static const int statuses[] = {201, 204, 301, 302, 307, 400, 401,
                                       403, 404, 409, 413, 500, 502, 503};
        reply.status = statuses[r_.bounded(quint32(std::size(statuses)))];
        // Half of the 404 answers name an unknown sync code and the others keep the script's own
        // body, so the device meets the status both with and without that message. Statuses
        // without a rule here also keep their body.
        if (reply.status == 404 && r_.bounded(2u))
            reply.body = R"({"ok":false,"error":"Unknown sync code"})";
        if (reply.status == 409) reply.body = R"({"ok":false,"error":"Sync code already linked"})";
        // Points 301, 302 and 307 at the peer under the same script name, for example
        // /api/sync_push.php on its port, so a client that follows the redirect repeats its
        // request there.
        if (reply.status >= 300 && reply.status < 400) {
            QUrl target = elsewhere_;
            target.setPath(QStringLiteral("/api/") + script);
            reply.headers.append({"Location", target.toEncoded()});
        }
    }

    // All choices come from this one generator, so a seed repeats the same bends only while the
    // same requests arrive in the same order.
    QRandomGenerator r_;
    QStringList foreignIds_;
    QUrl elsewhere_;
};

// Adds to the engine fixture a second business whose rows must stay as they are, an image to
// upload and the peer for redirects.
class SyncReplyFuzzTest : public SyncEngineTest {
protected:
    void SetUp() override {
        SyncEngineTest::SetUp();
        // The tests read serverPort() to build the redirect address, and it is 0 until the server
        // listens.
        ASSERT_TRUE(elsewhere.listen(QHostAddress(QHostAddress::LocalHost)));
        backoffice_test::seedBusinessTree(t, kBusiness);
        backoffice_test::seedBusinessTree(t, QStringLiteral("b2"));
        t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = ? WHERE id = ?"),
               {QString(kCode), QString(kBusiness)});
        // Recent deletions, which no pass purges.
        t.exec(QStringLiteral("UPDATE sync_tombstones SET deleted_at = ?"),
               {QDateTime::currentMSecsSinceEpoch()});
        // A product image in the asset folder, so that every push uploads it first.
        QDir().mkpath(t.dir.file(QStringLiteral("assets/product_images")));
        QImage image(8, 8, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before it is saved.
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(t.dir.file(QStringLiteral("assets/product_images/tea.png"))));
        t.exec(QStringLiteral("UPDATE products SET image = 'product_images/tea.png' WHERE id = ?"),
               {backoffice_test::seededId(kBusiness, "products")});
        // Four row ids and the business id b2 itself, which also makes sure that HostileReplies
        // gets a list with entries.
        for (const char* table : {"sales", "products", "customers", "sale_items"})
            foreignIds << backoffice_test::seededId(QStringLiteral("b2"), QLatin1String(table));
        foreignIds << QStringLiteral("b2");
    }

    SyncServiceOptions fuzzOptions() {
        SyncServiceOptions o = options();
        // Must be the folder SetUp() put tea.png under, because the product's image column holds a
        // path relative to it.
        o.assetDirectory = t.dir.file(QStringLiteral("assets"));
        // The redirect peer never answers, so a request that ends up there lasts until its
        // timeout; two seconds keep many such cases bearable.
        o.timeouts = SyncTimeouts{2000, 2000, 2000, 2000};
        return o;
    }

    // A local change for the pass to push: a new customer and a new price.
    void changeSomething(int n) {
        // The number must not repeat within a test, as it forms the customer's id. Case 3 inserts
        // c-3 and sets the price to 1003, which also differs from the price of the case before.
        t.exec(QStringLiteral("INSERT INTO customers (id, business_id, name, created_at) VALUES "
                              "(?, ?, 'Walk-in', 100)"),
               {QStringLiteral("c-%1").arg(n), QString(kBusiness)});
        t.exec(QStringLiteral("UPDATE products SET price = ? WHERE id = ?"),
               {int64_t(1000 + n), backoffice_test::seededId(kBusiness, "products")});
        // Whatever a bent answer switched off or rotated, the shop switches it back.
        t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = ? WHERE id = ?"),
               {QString(kCode), QString(kBusiness)});
    }

    ElsewherePeer elsewhere;
    QStringList foreignIds;
};

TEST_F(SyncReplyFuzzTest, BentAnswersOfEveryScriptEndInAClearFailureAndTouchNothingElse) {
    QUrl elsewhereUrl;
    elsewhereUrl.setScheme(QStringLiteral("http"));
    elsewhereUrl.setHost(QStringLiteral("127.0.0.1"));
    elsewhereUrl.setPort(elsewhere.serverPort());
    // Shared, so that the mutator stored in the server and the test work on one object; the counts
    // in `bent` are read from it after the loop. The fixed seed keeps the draws alike from run to
    // run.
    auto replies = std::make_shared<HostileReplies>(8675309u, foreignIds, elsewhereUrl);
    server.faults().setReplyMutator(
        [replies](const QString& script, const HttpRequest& request, HttpReply& reply) {
            (*replies)(script, request, reply);
        });
    engine = SyncService::create(t.db, fuzzOptions());

    // The server may change the fuzzed business's rows (that is what a pull is for), and
    // sync marks and the memory of pushes anywhere; the other business's rows may not change,
    // move or vanish.
    const QString ofB1Sale =
        QStringLiteral("sale_id IN (SELECT id FROM sales WHERE business_id = 'b1')");
    QStringList bookkeeping = {
        QStringLiteral("sync_states"), QStringLiteral("sync_changed_columns"),
        QStringLiteral("sync_replaced_values"), QStringLiteral("sync_unanswered_pushes")};
    // Adds one sync_known_ table for each table that has pending triggers, so the list follows the
    // schema.
    for (const QString& table : syncPendingTriggerTables()) bookkeeping << "sync_known_" + table;
    // Rows of b1 are recognised by business_id, except in the three tables listed last: businesses
    // goes by its own id, and sale lines and payment splits go by the sale they belong to.
    const SnapshotScope scope{
        QStringLiteral("business_id = 'b1'"),
        {QStringLiteral("sync_status"), QStringLiteral("businesses.sync_enabled"),
         QStringLiteral("businesses.sync_code")},
        bookkeeping,
        {{QStringLiteral("businesses"), QStringLiteral("id = 'b1'")},
         {QStringLiteral("sale_items"), ofB1Sale},
         {QStringLiteral("sale_payment_splits"), ofB1Sale}}};
    // Lists paths, not contents. The two image folders are left out; a new path anywhere else
    // below the test's directory, beside the database for instance, makes the comparison fail.
    auto outsideAssets = [this] {
        QStringList files;
        for (const QString& f : filesBelow(t.dir.path()))
            if (!f.startsWith(QLatin1String("assets/product_images/")) &&
                !f.startsWith(QLatin1String("assets/business_logos/")))
                files << f;
        return files;
    };
    (void)engine->deviceId();  // the preferences file, which the first pass would write
    const QStringList filesBefore = outsideAssets();
    const int cases = fuzzCases();
    int clean = 0, failedClearly = 0, refusedCalls = 0;
    for (int n = 0; n < cases; ++n) {
        SCOPED_TRACE(::testing::Message() << "case " << n);
        changeSomething(n);
        // Taken after changeSomething(), so the case's own edits are in it and only what the
        // engine does afterwards can show as a difference.
        const auto before = await(t.db->run([&](DbSession& s) { return snapshot(s, scope); }));
        // The outcome is read from log lines, so those of the previous case must go first;
        // otherwise its success or failure would count for this one.
        logs.clear();
        // A pass that failed in the case before must not leave this one waiting for its retry
        // time.
        engine->clearRetryBackoff();
        // The argument is true in every seventh case, 0, 7, 14 and so on, which takes the pass
        // through both of its settings.
        waitFor(engine->runOnce(n % 7 == 0), 60000);
        ASSERT_FALSE(engine->isRunning());

        // The scripts a pass does not call: the device claim and the policy publication.
        QFuture<std::optional<QString>> claim =
            engine->claimServerDeviceCode(server.baseUrl().toString(), QString::fromLatin1(kCode));
        waitFor(claim, 60000);
        QFuture<void> publish =
            engine->pushRemoteSyncPolicy(QString(kBusiness), true, QString::fromLatin1(kCode));
        waitFor(publish, 60000);
        // A refused publication is a permitted result and is only counted. Both calls run before
        // the second snapshot, so the checks on rows and files cover them as well as the pass.
        const QString publishError = failureOf(publish);
        if (!publishError.isEmpty()) ++refusedCalls;

        const QString trace = logs.join('\n');
        ASSERT_FALSE(logged("Sync run crashed")) << trace.toStdString();
        // A pass must log one of the two endings. One that logs neither fails the case, even if it
        // did not crash.
        if (logged("Sync run completed successfully")) {
            ++clean;
        } else {
            ASSERT_TRUE(logged("Sync run finished with failures")) << trace.toStdString();
            ++failedClearly;
        }
        // The integrity check runs in the same database job as the snapshot, so both describe the
        // file as this case left it.
        const auto after = await(t.db->run([&](DbSession& s) {
            return std::pair(snapshot(s, scope),
                             std::get<QString>(s.selectValue("PRAGMA integrity_check")));
        }));
        ASSERT_EQ(after.second, "ok");
        ASSERT_EQ(reliability::differences(before, after.first), QStringList())
            << "a bent answer changed stored rows\n"
            << trace.toStdString();
        ASSERT_EQ(outsideAssets(), filesBefore) << "a file appeared outside the asset folders";
        // Connections to the peer are allowed and only counted; what must not be among the bytes
        // it received, over all cases so far, is the pairing code.
        ASSERT_FALSE(elsewhere.received.contains(kCode))
            << "the pairing code was sent to another server";
    }
    int bent = 0;
    for (const auto& [script, count] : replies->bent) {
        std::printf("[ figures ] %s: %d bent answers\n", qPrintable(script), count);
        bent += count;
    }
    std::printf(
        "[ figures ] %d cases, %d bent answers: %d clean passes, %d passes failed "
        "clearly, %d policy publications refused; %d connections elsewhere\n",
        cases, bent, clean, failedClearly, refusedCalls, elsewhere.connections);
    // With both endings seen, the run has exercised success as well as failure. If all passes
    // ended alike, the checks above would have covered only one of them.
    EXPECT_GT(clean, 0);
    EXPECT_GT(failedClearly, 0);
}

// The realtime socket's token is asked for again and again while the answers are bent: each
// bent answer only defers the connection, with its reason, and nothing leaves the server.
TEST_F(SyncReplyFuzzTest, BentSocketTokenAnswersOnlyDeferTheRealtimeConnection) {
    QUrl elsewhereUrl(QStringLiteral("http://127.0.0.1"));
    elsewhereUrl.setPort(elsewhere.serverPort());
    auto replies = std::make_shared<HostileReplies>(4711u, foreignIds, elsewhereUrl);
    // Without this a quarter of the token answers would go out true, and the first usable token
    // could end the series of retries.
    replies->alwaysBend = true;
    server.faults().setReplyMutator(
        [replies](const QString& script, const HttpRequest& request, HttpReply& reply) {
            // Other scripts are answered truly, so whatever defers the connection comes from the
            // token answer.
            if (script != QLatin1String("sync_socket_token.php")) return;
            (*replies)(script, request, reply);
            // A bent answer that still carries a usable token would end the test's loop.
            const Json body = json_io::parse(reply.body);
            // An edit may touch only another member, such as device_code, and leave the token a
            // string under status 200; the answer is then turned into a 503. The order of the
            // tests matters: the member is read only once the body is known to be an object that
            // contains it.
            if (reply.status == 200 && body.is_object() && body.contains("token") &&
                body["token"].is_string())
                reply.status = 503;
        });
    SyncServiceOptions o = fuzzOptions();
    // 1 << 30 ms is about twelve days, so neither the periodic pass nor the one after a local
    // change starts during the test. The reconnect unit of 1 ms lets forty attempts fit into the
    // minute allowed below.
    o.intervals.periodicMs = 1 << 30;
    o.intervals.localChangeDebounceMs = 1 << 30;
    o.intervals.realtimeReconnectUnitMs = 1;
    engine = SyncService::create(t.db, o);
    engine->start();
    const bool asked = waitUntil([this] { return requests("sync_socket_token.php") >= 40; }, 60000);
    // Stops the engine before the assertion, so a timeout does not leave it running. The short
    // rounds of event handling then let late answers arrive while the log can still record what
    // they cause.
    engine->stop();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(asked) << logs.join('\n').toStdString();
    // At least one deferral must have been logged with the business it concerns, so the forty
    // requests are known to have been turned down and not merely sent.
    EXPECT_TRUE(logged("Realtime connection deferred for b1: ")) << logs.join('\n').toStdString();
    EXPECT_FALSE(logged("Sync run crashed"));
    EXPECT_FALSE(elsewhere.received.contains(kCode));
    std::printf("[ figures ] %d bent socket token answers\n",
                replies->bent[QStringLiteral("sync_socket_token.php")]);
}

}  // namespace
}  // namespace sync_engine_test
