#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <map>
#include <optional>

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
    Drop drop = Drop::none;
    // How many requests the fault applies to before it removes itself; zero or less: until
    // cleared.
    int times = -1;

    bool forcesReply() const { return status.has_value() || body.has_value(); }
};

// Faults and request counters per script, keyed by the script's name ("sync_push.php",
// "sync/socket").
class FaultInjection {
public:
    void set(const QString& script, const ScriptFault& fault);
    void clear(const QString& script);
    void clearAll();

    // Counts the request and returns the fault that applies to it, using up one of its times.
    std::optional<ScriptFault> takeFor(const QString& script);

    int requestCount(const QString& script) const;
    void resetCounts();

private:
    std::map<QString, ScriptFault> faults_;
    std::map<QString, int> counts_;
};
