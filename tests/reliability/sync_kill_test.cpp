#include <QFileInfo>
#include <QProcess>

#include "reliability/support/sync_devices_fixture.h"

namespace sync_engine_test {
namespace {

// Where the killed till's engine was, as its log tells: the last line it wrote before the
// kill says which part of a pass was under way.
enum class Phase {
    elsewhere,     // selling, or between the parts of a pass
    pushing,       // reading and sending the waiting rows, between the slices
    pushSent,      // a slice sent, its answer not yet in
    pushMarking,   // the answer in, the slice's marks being written
    pullSent,      // the page asked for, not yet in
    pullApplying,  // the page in, being applied, its cursor not yet stored
};

struct PhaseMark {
    const char* opens;  // the start of the log line
    const char* also;   // and a text it holds, if any
    Phase phase;
};

// In the order a pass goes through them; the first that fits a line wins.
constexpr PhaseMark kPhaseMarks[] = {
    {"Business ", "pushing ", Phase::pushing},
    {"POST ", "sync_push.php", Phase::pushSent},
    {"sync_push status=", nullptr, Phase::pushMarking},
    {"seed_push status=", nullptr, Phase::pushMarking},
    {"Applied/synced groups", nullptr, Phase::pushing},
    {"Marked ", nullptr, Phase::pushing},
    {"Push failed", nullptr, Phase::pushing},
    {"GET ", "sync_pull.php", Phase::pullSent},
    {"sync_pull status=", nullptr, Phase::pullApplying},
    {"Pull kept", nullptr, Phase::pullApplying},
    {"Pull ", nullptr, Phase::elsewhere},
    {"Sync run ", nullptr, Phase::elsewhere},
};

bool isPush(Phase p) {
    return p == Phase::pushing || p == Phase::pushSent || p == Phase::pushMarking;
}
bool isPull(Phase p) { return p == Phase::pullSent || p == Phase::pullApplying; }

// Where the kills are aimed, in turn: the moment the till enters the phase, then a random
// wait. The server holds every answer back 150 ms, so a kill aimed at a request lands while it
// is under way, as its answer is written, or in the step after.
struct Aim {
    Phase entered;
    quint32 maxWaitMs;
    const char* name;
};
constexpr Aim kAims[] = {
    {Phase::pushSent, 260, "a push's request"},
    {Phase::pullSent, 260, "a pull's request"},
    // Reading and preparing the waiting rows, with the marks of rows that need no sending.
    {Phase::pushing, 260, "a push's start"},
    // The answer in hand: the marks of the slice, or the page's job and the cursor.
    {Phase::pushMarking, 40, "a push's marks"},
    {Phase::pullApplying, 260, "a pull's page"},
};

// The till program on the killed device's files, and what it wrote.
class TillProcess {
public:
    bool start(const Device& d, const QUrl& server, quint32 seed) {
        process_.setProgram(QStringLiteral(TALLYMAR_SYNC_CHILD));
        process_.setArguments({d.databasePath(), d.preferencesPath(), server.toString(),
                               QString(kShop), QString::number(seed)});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        return process_.waitForStarted(10000);
    }

    // Handles events (the server answers the till meanwhile) until the till writes a line
    // that enters one of the phases after it ended `passes` passes of this run, or its ready
    // line when none is given.
    bool waitFor(const std::function<bool(Phase)>& entered, int passes = 0) {
        auto arrived = [&] {
            const qsizetype before = lines_.size();
            read();
            for (qsizetype i = before; i < lines_.size(); ++i) {
                const QByteArray& line = lines_[i];
                if (!entered && line == "ready") return true;
                if (line == "pass") ++runPasses_;
                const std::optional<Phase> mark = markOf(line);
                if (entered && runPasses_ >= passes && mark && entered(*mark)) return true;
            }
            return process_.state() == QProcess::NotRunning;
        };
        return QTest::qWaitFor(arrived, 60000) && process_.state() == QProcess::Running;
    }

    // SIGKILL; the phase the till was in.
    Phase kill() {
        process_.kill();
        static_cast<void>(process_.waitForFinished(10000));
        read();
        // A line the kill cut short was not written.
        partial_.clear();
        Phase phase = Phase::elsewhere;
        for (const QByteArray& line : lines_) {
            if (const std::optional<Phase> mark = markOf(line)) phase = *mark;
            if (line.startsWith("sale ")) committed_ << QString::fromLatin1(line.mid(5));
        }
        return phase;
    }

    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
    bool crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
    const QStringList& committed() const { return committed_; }
    int passes() const { return runPasses_; }

private:
    void read() {
        partial_ += process_.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = partial_.indexOf('\n')) >= 0) {
            lines_ << partial_.left(end);
            partial_.remove(0, end + 1);
        }
    }
    // The phase a line of the engine's log opens, if it opens one.
    static std::optional<Phase> markOf(const QByteArray& line) {
        if (!line.startsWith("log ")) return std::nullopt;
        const QByteArray text = line.mid(4);
        for (const PhaseMark& mark : kPhaseMarks) {
            if (text.startsWith(mark.opens) && (!mark.also || text.contains(mark.also)))
                return mark.phase;
        }
        return std::nullopt;
    }

    QProcess process_;
    QByteArray partial_;
    QList<QByteArray> lines_;
    QStringList committed_;
    int runPasses_ = 0;
};

// Counts that are zero in a sound file: right after any kill, and on every device once all
// have synced. (Right after a kill a pulled sale may still wait for its lines in the next
// page; the till's own sales are checked one by one instead.)
constexpr std::pair<const char*, const char*> kSoundAfterEveryKill[] = {
    {"products whose stock is not their journal's",
     "SELECT COUNT(*) FROM products p WHERE p.stock_qty != COALESCE((SELECT SUM(a.quantity_delta) "
     "FROM stock_adjustments a WHERE a.product_id = p.id), 0)"},
};
constexpr std::pair<const char*, const char*> kSettled[] = {
    {"sales without lines",
     "SELECT COUNT(*) FROM sales s WHERE NOT EXISTS (SELECT 1 FROM sale_items i WHERE i.sale_id "
     "= s.id)"},
    {"sales without payments",
     "SELECT COUNT(*) FROM sales s WHERE NOT EXISTS (SELECT 1 FROM sale_payment_splits p WHERE "
     "p.sale_id = s.id)"},
    {"sale numbers twice", "SELECT COUNT(*) - COUNT(DISTINCT sale_number) FROM sales"},
    {"changes still kept aside", "SELECT COUNT(*) FROM sync_parked_changes"},
};

// What the killed till's file holds right after a kill, read as the app reads it at its next
// start; empty when it is sound.
QStringList unsoundAfterKill(const Device& d, const QStringList& committed) {
    auto preferences = std::make_shared<PreferencesStore>(d.preferencesPath());
    AppDatabase db(d.databasePath(), preferences);
    return await(db.run([committed](DbSession& s) {
        QStringList out;
        const QString integrity =
            std::get<QString>(s.selectValue(QStringLiteral("PRAGMA integrity_check")));
        if (integrity != QLatin1String("ok")) out << QStringLiteral("integrity: ") + integrity;
        for (const auto& [what, sql] : kSoundAfterEveryKill) {
            if (const int64_t n = s.selectInt(QString::fromLatin1(sql)))
                out << QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(what));
        }
        for (const QString& id : committed) {
            const QString whole = QStringLiteral(
                "SELECT COUNT(*) FROM sales s WHERE id = ? AND EXISTS (SELECT 1 FROM sale_items "
                "i WHERE i.sale_id = s.id) AND EXISTS (SELECT 1 FROM sale_payment_splits p WHERE "
                "p.sale_id = s.id)");
            if (s.selectInt(whole, {id}) != 1)
                out << QStringLiteral("committed sale missing or without lines: ") + id;
        }
        return out;
    }));
}

// A till's process killed at random moments while its push and its pull are under way, then
// started again on its same files, while a manager reprices and another till sells. The
// server holds every answer back, so that a kill lands inside a request as well as inside
// the writes before and after it. After the last kill every device holds every sale once
// with all its lines and payments, every product on the manager's last edit, and stock that
// is its journal's sum.
TEST_F(SyncUnderFaultsTest, ATillKilledInsideItsPushesAndPullsLosesNothing) {
    // The server holds answers back 150 ms: far inside these limits.
    timeouts = SyncTimeouts{10000, 10000, 10000, 10000};
    Device& manager = addDevice(QStringLiteral("M"));
    openShop(manager);
    passEverywhere();
    Device& busy = addDevice(QStringLiteral("T1"));
    join(busy);
    Device& killed = addDevice(QStringLiteral("K"));
    join(killed);
    killed.close();

    QRandomGenerator r(seed() + 21);
    // product -> "name|price in minor units", the manager's last
    std::map<QString, QString> lastEdit;
    auto sell = [&r](Device& d) {
        const int p = int(r.bounded(3u));
        std::vector<CartLine> lines = {{QStringLiteral("p%1").arg(p),
                                        QStringLiteral("Item %1").arg(p), (150 + 75 * p) / 100.0,
                                        1 + int64_t(r.bounded(3u))}};
        const int64_t totalMinor = lines.back().lineTotalMinor();
        await(d.sales->completeSale(
            {.businessId = kShop,
             .lines = std::move(lines),
             .payments = {{QStringLiteral("Cash"), fromMinorUnits(totalMinor)}}}));
    };
    int version = 0;
    auto edit = [&] {
        const QString product = QStringLiteral("p%1").arg(r.bounded(3u));
        const QString name = QStringLiteral("Item by M v%1").arg(++version);
        const int64_t price = 100 + int64_t(r.bounded(900u));
        manager.t.exec(QStringLiteral("UPDATE products SET name = ?, price = ? WHERE id = ?"),
                       {name, price, product});
        lastEdit[product] = name + '|' + QString::number(price);
    };

    // Twice through the aims by default: once at a start's first pass, once at the next.
    const int kills = std::max(int(2 * std::size(kAims)), faultRounds() * 2 / 5);
    std::map<Phase, int> landed;
    int insideAWrite = 0;
    QStringList committed;
    int tillPasses = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(::testing::Message() << "kill " << k);
        // Two kills in four run the scripts only when their answers go out, so that the
        // server applies a push after the till that sent it is gone.
        for (const char* script : {"sync_push.php", "sync_pull.php"}) {
            server.faults().set(QString::fromLatin1(script),
                                ScriptFault{.delayMs = 150, .delayAnswerOnly = k % 4 < 2});
        }
        // More records than a start looks back over reach the server between two pulls of
        // the killed till, so a page it loses is not pulled again by chance.
        edit();
        for (int n = 2 + int(r.bounded(4u)); n > 0; --n) sell(busy);
        std::vector<QFuture<void>> passes = {manager.engine->runOnce(), busy.engine->runOnce()};

        TillProcess till;
        ASSERT_TRUE(till.start(killed, server.baseUrl(), r.generate()));
        ASSERT_TRUE(till.waitFor({})) << till.errors().toStdString();
        // The first pass of a start looks back over the last records pulled; every other
        // turn through the aims waits for the pass after it, which does not.
        const Aim& aim = kAims[k % std::size(kAims)];
        const int pass = int(k / std::size(kAims)) % 2;
        ASSERT_TRUE(till.waitFor([&aim](Phase p) { return p == aim.entered; }, pass))
            << aim.name << ": " << till.errors().toStdString();
        QTest::qWait(int(r.bounded(aim.maxWaitMs)));
        const Phase phase = till.kill();
        ASSERT_TRUE(till.crashed())
            << "the till stopped by itself: " << till.errors().toStdString();
        ++landed[phase];
        const QFileInfo journal(killed.databasePath() + QStringLiteral("-journal"));
        if (journal.exists() && journal.size() > 0) ++insideAWrite;
        committed << till.committed();
        tillPasses += till.passes();
        ASSERT_EQ(unsoundAfterKill(killed, committed), QStringList());

        for (auto& f : passes) waitFor(f, 60000);
        clock->advance(130000);
    }
    server.faults().clearAll();

    // The killed till starts once more on its files, and everybody syncs until nothing is
    // left apart.
    killed.open(options());
    QStringList left;
    const int passes =
        passUntilTogether([this] { return pushDifferences() + deviceDifferences(); }, left);
    ASSERT_EQ(left.mid(0, 30), QStringList()) << "still apart after " << passes << " passes";

    const int64_t serverSales = int64_t(server.state().businessById(kShop)->rows["sales"].size());
    for (auto& d : devices) {
        SCOPED_TRACE(d->name.toStdString());
        for (const auto& [what, sql] : kSoundAfterEveryKill)
            EXPECT_EQ(d->t.count(QString::fromLatin1(sql)), 0) << what;
        for (const auto& [what, sql] : kSettled)
            EXPECT_EQ(d->t.count(QString::fromLatin1(sql)), 0) << what;
        EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM sales")), serverSales);
        for (const QString& id : committed) {
            EXPECT_EQ(d->t.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), {id}),
                      1)
                << "sale " << id.toStdString();
        }
        for (const auto& [product, facts] : lastEdit) {
            EXPECT_EQ(d->t.text(QStringLiteral("SELECT name || '|' || price FROM "
                                               "products WHERE id = ?"),
                                {product}),
                      facts)
                << product.toStdString();
        }
    }

    auto count = [&landed](bool (*in)(Phase)) {
        int n = 0;
        for (const auto& [phase, times] : landed) n += in(phase) ? times : 0;
        return n;
    };
    const int inPush = count(isPush);
    const int inPull = count(isPull);
    // Kills must land inside pushes and pulls in numbers, or the test shows nothing.
    EXPECT_GE(inPush, kills / 4);
    EXPECT_GE(inPull, kills / 4);
    std::printf(
        "[ figures ] %d kills of a syncing till over %d of its passes, %d committed sales: %d "
        "inside a push (%d awaiting its answer, %d writing its marks), %d inside a pull (%d "
        "awaiting its page, %d applying it), %d elsewhere; %d inside a database write; "
        "converged after %d passes\n",
        kills, tillPasses, int(committed.size()), inPush, landed[Phase::pushSent],
        landed[Phase::pushMarking], inPull, landed[Phase::pullSent], landed[Phase::pullApplying],
        landed[Phase::elsewhere], insideAWrite, passes);
}

}  // namespace
}  // namespace sync_engine_test
