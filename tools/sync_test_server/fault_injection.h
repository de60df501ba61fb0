#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "http_exchange.h"

// What a test wants to go wrong with one script.
struct ScriptFault {
    enum class Drop {
        none,
        // The connection is closed before the script runs: nothing changes on the server.
        beforeHandling,
        // The script runs, then the connection is closed instead of answering: the server
        // has applied what the device will think was lost.
        afterHandling,
    };

    // Answer with this status (and `body`, else an error object) instead of running the
    // script. A body without a status is answered with 200.
    std::optional<int> status;
    std::optional<QByteArray> body;
    // Headers of the forced answer with a body.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Hold the answer back this long (the script runs when it is sent).
    int delayMs = 0;
    // With delayMs: the script runs at once and only its answer waits (a slow line rather
    // than a slow server), so the server has applied what the device may give up on.
    bool delayAnswerOnly = false;
    // Hold the request until the test lets it go (SyncTestServer::releaseHeld), however long
    // that takes: the script runs then, or with delayAnswerOnly at once and only its answer
    // waits. A test so puts two devices' requests in the order it wants.
    bool hold = false;
    // The answer's head goes at once and its body one byte every this many milliseconds, as
    // from a line that trickles.
    int trickleMs = 0;
    // The request arrives twice, as behind a proxy that retries: the script runs twice and
    // its answer goes out twice on the connection.
    bool duplicate = false;
    Drop drop = Drop::none;
    // How many requests the fault applies to before it removes itself; zero or less: until
    // cleared.
    int times = -1;

    bool forcesReply() const { return status.has_value() || body.has_value(); }
};

// Rewrites the answer a script gave (or a forced one) to the request before it is sent:
// hostile-reply tests bend the server's real answers.
using ReplyMutator =
    std::function<void(const QString& script, const HttpRequest& request, HttpReply& reply)>;

// Faults drawn at random for a share of the requests, from a seeded generator so that a run
// can be repeated: dropped connections before and after the script, 500 answers, delays
// (set delayMs past the devices' time-outs) and duplicated requests and answers.
struct RandomFaultPlan {
    double share = 0.2;
    quint32 seed = 1;
    int delayMs = 0;
    // Delayed requests run their script only when the answer goes out, so a request the
    // device gave up on can land after a newer one; off: only answers are delayed.
    bool lateScripts = false;
    // The scripts it applies to; empty: every script but the realtime socket.
    QStringList scripts;
};

// Faults and request counters per script, keyed by the script's name ("sync_push.php",
// "sync/socket").
class FaultInjection {
public:
    void set(const QString& script, const ScriptFault& fault);
    void clear(const QString& script);
    void clearAll();

    // Counts the request and returns the fault that applies to it, using up one of its times.
    // A fault set for the script comes first, then the random plan.
    std::optional<ScriptFault> takeFor(const QString& script);

    void setRandomFaults(std::optional<RandomFaultPlan> plan);
    // Requests that got a fault from the random plan since it was set.
    int randomFaultsDrawn() const { return randomDrawn_; }

    void setReplyMutator(ReplyMutator mutator) { mutator_ = std::move(mutator); }
    void mutateReply(const QString& script, const HttpRequest& request, HttpReply& reply) const {
        if (mutator_) mutator_(script, request, reply);
    }

    int requestCount(const QString& script) const;
    void resetCounts();

private:
    std::optional<ScriptFault> randomFault(const QString& script);

    std::map<QString, ScriptFault> faults_;
    std::map<QString, int> counts_;
    std::optional<RandomFaultPlan> plan_;
    QRandomGenerator random_;
    int randomDrawn_ = 0;
    ReplyMutator mutator_;
};
