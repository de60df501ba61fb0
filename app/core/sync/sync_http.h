#pragma once

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/errors/app_exception.h"
#include "core/sync/sync_json.h"

// The time limits of one sync request, in milliseconds. Tests shorten them.
struct SyncTimeouts {
    // From the start until the request is on its way.
    int connectMs = 12000;
    // No byte moving in either direction for this long.
    int idleMs = 30000;
    // From a connection until the answer's head has arrived.
    int sendMs = 30000;
    // From the answer's head until its whole body has arrived; for a body handed on as it
    // arrives (SyncHttpRequest::bodySink), from its last bytes.
    int readMs = 30000;
    // A body handed on as it arrives that brings fewer than floorBytesPerSecond averaged over
    // each window of floorWindowMs fails as a time-out, however often a byte comes. Time the
    // exchange spends held back by its own sink (SyncBodyRoom) does not count.
    int floorWindowMs = 60000;
    int floorBytesPerSecond = 1024;
};

// Lets a body sink that writes on another thread hold its exchange back: while the sink has
// no room the exchange reads no more, so the answer waits in the reply's bounded read buffer
// and then in the connection, and it reads on once the sink made room. Thread-safe.
class SyncBodyRoom {
public:
    explicit SyncBodyRoom(qint64 capacity) : capacity_(capacity) {}

    // How many more bytes the sink takes now.
    qint64 room() const;
    // Bytes handed to the sink and not yet written.
    void hold(qint64 bytes);
    // Bytes written: wakes the exchange once it has room again.
    void release(qint64 bytes);
    // Set by the exchange (on its thread) while it reads; called, under the room's lock, from
    // whichever thread made room. None: nobody to wake.
    void setWake(std::function<void()> wake);

private:
    const qint64 capacity_;
    mutable std::mutex mutex_;
    qint64 held_ = 0;
    std::function<void()> wake_;
};

// Ends what it was given to: an exchange under way fails with SyncCancelledError, steps that
// ask isCancelled() stop. Cancelled on the main thread; isCancelled() may be read anywhere.
class SyncCancellation {
public:
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    const std::atomic<bool>* flag() const { return &cancelled_; }
    // Runs `then` on cancel (at once when cancelled already) while `context` lives.
    void whenCancelled(QObject* context, std::function<void()> then);

private:
    std::atomic<bool> cancelled_{false};
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
};

// What a cancelled request or step fails with.
class SyncCancelledError : public PlainException {
public:
    SyncCancelledError() : PlainException(QStringLiteral("Cancelled")) {}
};

// The server could not be reached: its name not found, no connection taken or made in time,
// the network down. The message is the network layer's own, for the log.
class SyncUnreachableError : public PlainException {
public:
    using PlainException::PlainException;
};

// One request to the sync server. The sync code, when given, travels in the header
// X-Tallymar-Sync-Code exactly as given; nothing here ever logs it.
struct SyncHttpRequest {
    enum class Method { get, post };
    Method method = Method::get;
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    std::optional<QString> syncCode;
    // The exchange is aborted (a failure) as soon as the answer announces or delivers more
    // body bytes than this; none, or more than the script's limit (sync_answer_limits.h):
    // the script's limit.
    std::optional<qint64> maxBodyBytes;
    // When given, the body of a successful answer (2xx) is handed over here as it arrives
    // instead of being kept: the answer's body stays empty. Returning false ends the exchange
    // there, as an answer read in part (SyncHttpResponse::stoppedEarly). An answer of any
    // other status is kept as usual, up to the limit of scripts that answer small.
    std::function<bool(const QByteArray& chunk)> bodySink;
    // With bodySink: the sink's room; none, it takes whatever comes as it comes.
    std::shared_ptr<SyncBodyRoom> bodyRoom;
    // Aborts the exchange when cancelled.
    std::shared_ptr<SyncCancellation> cancellation;

    static SyncHttpRequest get(QUrl url, std::optional<QString> syncCode = std::nullopt);
    // A UTF-8 JSON body sent as "application/json; charset=utf-8".
    static SyncHttpRequest postJson(QUrl url, QByteArray json,
                                    std::optional<QString> syncCode = std::nullopt);
};

// How much of an answer's body the engine reads off the main thread before its reader
// gets it (SyncRequests::send): an answer of megabytes must not hold the window, and no
// reader may take longer than linear time in its keys.
enum class SyncAnswerReading {
    // Its text, and the JSON object it holds as QJsonObject.
    object,
    // Its text, and its JSON value as SyncJson (reals keep their written form).
    value,
    // Only the nesting check: the caller reads the body off the main thread itself.
    none,
};

// What was read of an answer's body off the main thread.
struct SyncAnswerRead {
    bool tooDeep = false;
    bool textRead = false;
    // None when the body is not UTF-8.
    std::optional<QString> text;
    // What was parsed: `object`, `value`, or nothing.
    SyncAnswerReading reading = SyncAnswerReading::none;
    bool json = false;
    std::optional<QJsonObject> object;
    SyncJson value;
};

// Reads the body as `reading` asks; `json` says the script answers JSON (checked for its
// nesting first). Runs on any thread.
std::shared_ptr<const SyncAnswerRead> readSyncAnswer(const QByteArray& body, bool json,
                                                     SyncAnswerReading reading);

// The answer of the server: any status, with the whole body.
struct SyncHttpResponse {
    int status = 0;
    QByteArray body;
    // The answer's headers as sent, names as the server wrote them.
    QList<QPair<QByteArray, QByteArray>> headers;
    // The body sink asked to stop before the whole body had arrived.
    bool stoppedEarly = false;

    // What the engine read of the body before handing the answer over; none: nothing yet.
    std::shared_ptr<const SyncAnswerRead> read;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    // The body decoded as UTF-8; PlainException for malformed input.
    QString text() const;
    // Whether the body is JSON within the nesting limit.
    bool isJson() const;
    // The JSON object the body holds; none for anything else.
    std::optional<QJsonObject> jsonObject() const;
    // The JSON value of the body; a discarded value for malformed or too deep text.
    SyncJson jsonValue() const;
    // The first header of that name, compared without regard to case; none when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// The exchange was given up because the answer was larger than its limit.
class SyncAnswerTooLargeError : public PlainException {
public:
    explicit SyncAnswerTooLargeError(qint64 limit)
        : PlainException(QStringLiteral("Answer larger than %1 bytes").arg(limit)), limit_(limit) {}
    qint64 limit() const { return limit_; }

private:
    qint64 limit_;
};

inline constexpr char kSyncCodeHeaderName[] = "X-Tallymar-Sync-Code";

// Sends the request on a client of its own, which is closed with its connections once the
// exchange ends. Redirects are followed only within the same origin. The future holds the answer
// whatever its status; it fails (PlainException) when no answer came: a connection error, a
// time-out, or an aborted exchange.
QFuture<SyncHttpResponse> sendSyncRequest(const SyncHttpRequest& request,
                                          const SyncTimeouts& timeouts);
