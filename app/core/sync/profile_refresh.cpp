/*
 * Refreshes one business's own row from the server's export, at the least cost in downloads. A
 * small metadata answer is reduced to a fingerprint and compared with the one in the preferences;
 * when they agree, or the last probe is recent, the export is not requested. Otherwise the export
 * is parsed while it arrives and closed once the row is in, its images are fetched, and the row is
 * written in a transaction that yields to a local change. The new fingerprint is stored only after
 * that write, so a failed refresh leaves the old one to differ again.
 */
#include "core/sync/profile_refresh.h"

#include <QBuffer>
#include <QUrl>

#include "core/database/daos/business_dao.h"
#include "core/database/db_session.h"
#include "core/errors/app_exception.h"
#include "core/sync/pulled_assets.h"
#include "core/sync/snapshot_stream.h"
#include "core/sync/sync_busy_scope.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_payload.h"
#include "core/sync/sync_row_store.h"

namespace {

const QString kBusinesses = QStringLiteral("businesses");

// A missing field and a null one both take the default, so a server that leaves out auth_epoch and
// one that sends 0 give the same text. The string "3" and the number 3 also come out alike.
QString textForm(const SyncJson& meta, const char* key, const char* absent) {
    const auto it = meta.find(key);
    if (it == meta.end() || it->is_null()) return QString::fromLatin1(absent);
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Booleans as true or false, integers in decimal, reals in their shortest form with a
    // ".0" kept on whole values.
    return QString::fromStdString(it->dump());
}

// A failed upload counts like a pending one: in both cases the row holds a local change that the
// server's row would overwrite.
bool isWaitingForUpload(const QString& status) {
    return status == QLatin1String("pending") || status == QLatin1String("failed");
}

// Writes the server's business row unless the local one waits for upload (checked again
// here: the user may have edited it while the export was on its way), marked synced.
bool writeBusinessRow(DbSession& s, const QString& businessId, const SyncJson& row) {
    // The check and the write share one transaction, so no edit can come between them. False tells
    // the caller that nothing was written.
    return s.transaction([&] {
        if (sync_row_store::isRowPending(s, kBusinesses, businessId)) return false;
        sync_row_store::writeServerRow(s, kBusinesses, businessId, row);
        return true;
    });
}

// The export as it arrives, read again from its start each time it has doubled, until what
// the refresh needs (the "ok" and the business's row) is in: the rest is never downloaded.
class ProfileStream {
public:
    explicit ProfileStream(QString businessId) : businessId_(std::move(businessId)) {}

    // False once reading is over: the request is then closed.
    bool feed(const QByteArray& chunk) {
        received_ += chunk;
        // Counted apart from received_, which is emptied once a result is in, while the log still
        // needs the total.
        bytesRead_ += chunk.size();
        if (received_.size() < nextScanAt_) return true;
        return !scan(false);
    }
    // After the last bytes: what the answer held.
    void finish() {
        // An answer shorter than the first threshold, say 3 KiB, has not been parsed at all until
        // here. Afterwards either a result is set or reading was given up.
        if (!result_ && !gaveUp_) scan(true);
    }
    const std::optional<SnapshotScan>& result() const { return result_; }
    bool gaveUp() const { return gaveUp_; }
    qint64 bytesRead() const { return bytesRead_; }

private:
    // The business row comes first in a snapshot; one that is not in the first few MiB of
    // it is not looked for further.
    static constexpr qsizetype kLongestRead = 4 * 1024 * 1024;

    // True when reading is over.
    bool scan(bool whole) {
        QBuffer buffer(&received_);
        buffer.open(QIODevice::ReadOnly);
        SnapshotScanOptions options;
        // Lets the scan end with the outcome "stopped" at this business's row, so the bytes after
        // it need not have arrived.
        options.stopAtBusiness = businessId_;
        SnapshotScan scanned = scanSnapshot(buffer, options);
        // Only while more bytes may come is a malformed text taken as cut short; in the last scan
        // it is kept as the result and refused by the caller.
        if (scanned.outcome == SnapshotScan::Outcome::malformed && !whole) {
            // Cut short, most likely: more is to come.
            if (received_.size() >= kLongestRead) {
                // The limit is tested only when a scan has failed, so it can be overshot: after a
                // failed scan at 3 MiB the next one waits for 6 MiB.
                gaveUp_ = true;
                return true;
            }
            // Doubling keeps the repeated parsing in proportion to the download. If the first scan
            // fails at 20,000 bytes, the next runs at 40,000, and all earlier scans together read
            // less than the latest one.
            nextScanAt_ = received_.size() * 2;
            return false;
        }
        result_ = std::move(scanned);
        received_.clear();
        return true;
    }

    QString businessId_;
    QByteArray received_;
    qsizetype nextScanAt_ = 16 * 1024;
    qint64 bytesRead_ = 0;
    std::optional<SnapshotScan> result_;
    bool gaveUp_ = false;
};

}  // namespace

QString startupBusinessMetaFingerprintKey(const QString& businessId) {
    return QStringLiteral("tallymar_startup_business_meta_fingerprint_") + businessId;
}

QString startupBusinessMetaNextProbeAtKey(const QString& businessId) {
    return QStringLiteral("tallymar_startup_business_meta_next_probe_at_ms_") + businessId;
}

// With only business_id "b1", updated_at "5" and server_cursor 12 present, this gives
// "b1|5|0|true|0|0||12". The separators keep it from ever being empty, so an empty stored value
// means none. Changing the order, the fields or a default makes the stored fingerprints differ,
// which costs each business one more export.
QString buildBusinessMetaFingerprint(const SyncJson& meta) {
    const QStringList parts = {
        textForm(meta, "business_id", ""),          textForm(meta, "updated_at", ""),
        textForm(meta, "auth_epoch", "0"),          textForm(meta, "sync_enabled_remote", "true"),
        textForm(meta, "sync_policy_epoch", "0"),   textForm(meta, "snapshots_count", "0"),
        textForm(meta, "snapshots_updated_at", ""), textForm(meta, "server_cursor", "0"),
    };
    return parts.join(QLatin1Char('|'));
}

QString ProfileRefresher::exportEndpoint(const QString& baseUrl, bool meta) const {
    // Encoded so that a character such as "&" in the app type cannot start another query
    // parameter.
    const QString appType = QString::fromLatin1(QUrl::toPercentEncoding(context_->options.appType));
    return buildSyncEndpoint(
        baseUrl, meta ? QStringLiteral("export_business.php?mode=meta&app_type=") + appType
                      : QStringLiteral("export_business.php?app_type=") + appType);
}

void ProfileRefresher::armStartupBusinessMetaProbeCooldown(const QString& businessId) const {
    context_->db->preferences().setInt(startupBusinessMetaNextProbeAtKey(businessId),
                                       context_->now().toMSecsSinceEpoch() + kProbeCooldownMs);
}

// A refused request, an exception, an answer that is no object and an "ok" other than the boolean
// true all end as nullopt. The callers then either fetch the export anyway or leave the stored
// fingerprint alone.
Task<std::optional<SyncJson>> ProfileRefresher::fetchBusinessExportMeta(QString baseUrl,
                                                                        QString syncCode) {
    try {
        const SyncHttpRequest request =
            SyncHttpRequest::get(QUrl(exportEndpoint(baseUrl, true)), syncCode);
        const SyncHttpResponse response =
            co_await requests_.send(request, SyncAnswerReading::value);
        if (!response.isSuccess()) co_return std::nullopt;
        // Malformed UTF-8 is no metadata either.
        (void)response.text();
        const SyncJson meta = response.jsonValue();
        if (!meta.is_object()) co_return std::nullopt;
        const auto ok = meta.find("ok");
        if (ok == meta.end() || !ok->is_boolean() || !ok->get<bool>()) co_return std::nullopt;
        co_return meta;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

Task<bool> ProfileRefresher::shouldFetchBusinessProfileSnapshot(QString businessId, QString baseUrl,
                                                                QString syncCode) {
    const PreferencesStore& preferences = context_->db->preferences();
    const QString stored =
        preferences.getString(startupBusinessMetaFingerprintKey(businessId)).value_or(QString());
    const std::optional<int64_t> nextProbeAt =
        preferences.getInt(startupBusinessMetaNextProbeAtKey(businessId));
    // A next probe more than one cooldown ahead was stamped by a clock since set back: spent.
    const qint64 nowMs = context_->now().toMSecsSinceEpoch();
    // The wait holds only with a stored fingerprint to rely on. If the clock is set back an hour
    // just after stamping, the stamp lies a cooldown plus an hour ahead, fails the last test, and
    // the probe goes out.
    if (!stored.isEmpty() && nextProbeAt && nowMs < *nextProbeAt &&
        *nextProbeAt - nowMs <= kProbeCooldownMs) {
        co_return false;
    }
    const std::optional<SyncJson> meta = co_await fetchBusinessExportMeta(baseUrl, syncCode);
    if (meta && !stored.isEmpty()) {
        // Armed whether or not the fingerprint differs. The new one is not stored here, so if the
        // export then fails, the probe after the cooldown still sees the change.
        armStartupBusinessMetaProbeCooldown(businessId);
        co_return buildBusinessMetaFingerprint(*meta) != stored;
    }
    // Without metadata or an earlier fingerprint there is nothing to compare, so the export is
    // fetched.
    co_return true;
}

Task<void> ProfileRefresher::persistStartupBusinessMetaFingerprint(QString businessId,
                                                                   QString baseUrl,
                                                                   QString syncCode) {
    const std::optional<SyncJson> meta = co_await fetchBusinessExportMeta(baseUrl, syncCode);
    if (!meta) co_return;
    context_->db->preferences().setString(startupBusinessMetaFingerprintKey(businessId),
                                          buildBusinessMetaFingerprint(*meta));
    armStartupBusinessMetaProbeCooldown(businessId);
}

Task<void> ProfileRefresher::refreshBusinessProfileFromServer(QString businessId, QString baseUrl,
                                                              QString syncCode) {
    // Read before any request, so a business that is not on this device, or has an unsent change,
    // costs no traffic.
    const std::optional<BusinessesData> business =
        co_await awaitFuture(context_->db->businessDao().getById(businessId));
    // A local change that waits for upload wins.
    if (!business || isWaitingForUpload(business->syncStatus())) co_return;
    if (!co_await shouldFetchBusinessProfileSnapshot(businessId, baseUrl, syncCode)) {
        context_->log(QStringLiteral("Startup business profile refresh skipped: metadata "
                                     "unchanged for ") +
                      businessId);
        co_return;
    }
    QString failure;
    // Errors while fetching or writing end in the log and the refresh counts as over; those from
    // reading the local row above pass on to the caller.
    try {
        co_await fetchAndWrite(businessId, baseUrl, syncCode);
        co_return;
    } catch (const std::exception& e) {
        failure = errorDisplayText(e);
    }
    context_->log(QStringLiteral("refresh_business_profile exception: ") + failure);
}

Task<void> ProfileRefresher::fetchAndWrite(QString businessId, QString baseUrl, QString syncCode) {
    SyncBusyScope busy(hooks_.setBusy);
    SyncHttpRequest request = SyncHttpRequest::get(QUrl(exportEndpoint(baseUrl, false)), syncCode);
    // Shared with the request's sink, so the stream outlives the wait and can be asked for its
    // result afterwards.
    auto stream = std::make_shared<ProfileStream>(businessId);
    request.bodySink = [stream](const QByteArray& chunk) { return stream->feed(chunk); };
    const SyncHttpResponse response = co_await requests_.send(request);
    if (!response.isSuccess()) {
        requests_.logHttpResponse(QStringLiteral("refresh_business_profile failed"),
                                  response.text(), response.status, syncCode);
        co_return;
    }
    stream->finish();
    if (response.stoppedEarly) {
        context_->log(QStringLiteral("Startup business profile refresh read the first %1 bytes of "
                                     "the export and closed it")
                          .arg(stream->bytesRead()));
    }
    if (stream->gaveUp()) {
        context_->log(
            QStringLiteral("refresh_business_profile: the business row was not at the "
                           "start of the export"));
        co_return;
    }
    // Set at this point: finish() leaves no result only when reading was given up, which has
    // returned above.
    const SnapshotScan& reply = *stream->result();
    if (reply.outcome == SnapshotScan::Outcome::tooDeep) {
        context_->log(syncJsonTooDeepRefusal(QStringLiteral("export_business.php")));
        co_return;
    }
    // "stopped" is the usual end when the row was found early, and counts as good as a complete
    // read.
    const bool whole = reply.outcome == SnapshotScan::Outcome::read ||
                       reply.outcome == SnapshotScan::Outcome::stopped;
    if (!whole || !reply.isObject || !reply.ok) {
        context_->log(QStringLiteral("refresh_business_profile invalid payload"));
        co_return;
    }
    if (!reply.tablesIsObject || reply.businesses.empty()) co_return;
    std::optional<SyncJson> found;
    // Matched by id, as the list may hold other businesses; without a match the local row stays as
    // it is.
    for (const SyncJson& row : reply.businesses) {
        if (syncJsonString(row, "id") == businessId) {
            found = row;
            break;
        }
    }
    if (!found) co_return;
    // A logo marker that cannot be downloaded is written as it came, for the repair.
    const SyncJson received = syncPayloadObject(*found);
    // Done before the database job, so the transaction does not wait for downloads.
    SyncJson row = co_await materializeRowAssets(hooks_.assets, received, businessId, baseUrl,
                                                 syncCode, kBusinesses);
    // Replaces whatever status the server sent; a "pending" taken over from there would block
    // later refreshes as if it were a local edit.
    row["sync_status"] = "synced";
    // The engine may have been halted during the downloads; checked before the write is queued.
    context_->throwIfHalted();
    const QFuture<bool> writing = context_->db->run(
        [businessId, row](DbSession& s) { return writeBusinessRow(s, businessId, row); });
    const bool written = co_await awaitFuture(writing);
    // The user's edit won: no table has changed to tell of, and storing the fingerprint would
    // claim a row that was not taken over.
    if (!written) co_return;
    if (hooks_.notifyTablesUpdated) hooks_.notifyTablesUpdated({kBusinesses});
    co_await persistStartupBusinessMetaFingerprint(businessId, baseUrl, syncCode);
    context_->log(QStringLiteral("Refreshed business profile from server for ") + businessId);
}
