/*
 * Keeps the signed-in staff member as state and mirrors the session in the preferences, so it can
 * be restored at the next start. While someone is signed in, a watch on the stored staff rows
 * carries over a changed name or role and signs out a disabled member. Pausing the app saves a
 * time, and resuming signs out when too long has passed. A saved time still present at restore
 * also signs out, so login and a timely resume must remove it.
 */
#include "features/auth/domain/auth_session_notifier.h"

#include <QMetaObject>
#include <QPromise>
#include <QRegularExpression>
#include <memory>

#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/selected_business_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/when_finished.h"
#include "features/staff/providers/staff_repository_provider.h"

// Sessions on a device are stored under these names; after a rename, an earlier saved session
// would no longer be found.
const QString AuthSessionNotifier::kSessionBusinessIdKey =
    QStringLiteral("tallymar_session_business_id");
const QString AuthSessionNotifier::kSessionStaffIdKey = QStringLiteral("tallymar_session_staff_id");
const QString AuthSessionNotifier::kBackgroundedAtKey =
    QStringLiteral("tallymar_auth_backgrounded_at");

// A null clock means the system clock; null preferences mean the store is read from its provider
// at each use.
AuthSessionNotifier::AuthSessionNotifier(std::shared_ptr<Clock> clock,
                                         std::shared_ptr<PreferencesStore> preferences)
    : clock_(clock ? std::move(clock) : Clock::system()), preferences_(std::move(preferences)) {}

// Starts signed out; a saved session returns only through restoreSession().
std::optional<StaffEntity> AuthSessionNotifier::build(Ref&) { return std::nullopt; }

PreferencesStore& AuthSessionNotifier::preferences() const {
    return preferences_ ? *preferences_ : *ref().read(preferencesStoreProvider);
}

QDateTime AuthSessionNotifier::now() const { return clock_->now(); }

QFuture<void> AuthSessionNotifier::login(StaffEntity staff) {
    // Copied before staff is moved into the state below, because the preferences are written after
    // that.
    const QString businessId = staff.businessId;
    const QString staffId = staff.id;
    // The watch may start before the state is set: its rows are applied later from the event loop,
    // when applyStoredRow() finds the new member.
    followStoredRow(staff);
    setState(std::move(staff));
    return futureOf([&] {
        // A mark left from an earlier pause would make the next restoreSession() sign this member
        // out.
        preferences().remove(kBackgroundedAtKey);
        preferences().setString(kSessionBusinessIdKey, businessId);
        preferences().setString(kSessionStaffIdKey, staffId);
    });
}

QFuture<void> AuthSessionNotifier::logout() {
    // Stops further rows first; one already queued is dropped by applyStoredRow(), which finds
    // nobody signed in.
    follow_.cancel();
    setState(std::nullopt);
    return futureOf([&] {
        preferences().remove(kSessionBusinessIdKey);
        preferences().remove(kSessionStaffIdKey);
        preferences().remove(kBackgroundedAtKey);
    });
}

QFuture<void> AuthSessionNotifier::restoreSession() {
    return futureOf([this]() -> QFuture<void> {
        // Closed or stopped while in the background: the lock would have applied.
        if (preferences().containsKey(kBackgroundedAtKey)) return logout();
        const std::optional<QString> businessId = preferences().getString(kSessionBusinessIdKey);
        const std::optional<QString> staffId = preferences().getString(kSessionStaffIdKey);
        // Both ids are needed; with either missing the state stays as it is.
        if (!businessId || !staffId) return QtFuture::makeReadyFuture();
        const QFuture<std::optional<StaffEntity>> staff =
            ref().read(staffRepositoryProvider)->getById(*staffId);
        ProviderContainer& container = ref().container();
        // Followed through a watcher owned by the container's context, so a container torn
        // down while the read is on its way never hears of it.
        auto restored = std::make_shared<QPromise<void>>();
        // Completes the returned future only after the staff row has been read and applied, not
        // when the read begins.
        restored->start();
        whenFinished(
            staff, container.context(),
            [this, &container, restored,
             businessId = *businessId](QFuture<std::optional<StaffEntity>> done) {
                try {
                    // Rethrows a failed read, which the catch below hands to the caller's future.
                    const std::optional<StaffEntity> found = done.result();
                    // A member deleted, switched off or moved to another business stays
                    // signed out; a sign-in made while the restore was on its way is
                    // newer than the saved one.
                    if (found && found->businessId == businessId && !state()) {
                        followStoredRow(*found);
                        setState(*found);
                        notifierOf(container, selectedBusinessIdProvider).set(found->businessId);
                    }
                } catch (...) {
                    restored->setException(std::current_exception());
                }
                restored->finish();
            });
        return restored->future();
    });
}

void AuthSessionNotifier::followStoredRow(const StaffEntity& staff) {
    // Only one member is followed at a time, so the watch of the previous one ends here.
    follow_.cancel();
    try {
        QObject* context = ref().container().context();
        const QString staffId = staff.id;
        // Inactive rows are asked for because a list without the member's row changes nothing:
        // without them, switching a member off would go unnoticed.
        follow_ =
            ref()
                .read(staffRepositoryProvider)
                ->watchForBusiness(staff.businessId, /*includeInactive=*/true)
                .listen([this, context, staffId](const std::vector<StaffEntity>& rows) {
                    for (const StaffEntity& row : rows) {
                        if (row.id != staffId) continue;
                        // Applied from the event loop: signing out ends this very listener.
                        QMetaObject::invokeMethod(
                            context, [this, row] { applyStoredRow(row); }, Qt::QueuedConnection);
                        return;
                    }
                });
    } catch (...) {
        // The session stands as signed in; it only stops following later edits.
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("Session staff watch"));
    }
}

void AuthSessionNotifier::applyStoredRow(const StaffEntity& stored) {
    // A queued row can arrive after a sign-out or after someone else signed in; it then no longer
    // matches and is ignored.
    const std::optional<StaffEntity>& current = state();
    if (!current || current->id != stored.id || current->businessId != stored.businessId) return;
    if (!stored.isActive) {
        // No caller waits for this sign-out, so a failure to clear the preferences is logged here.
        // The state itself is cleared before they are touched.
        logout().then([](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                CrashLogger::recordError(std::current_exception(), QString(),
                                         QStringLiteral("Sign out of a disabled member"));
            }
        });
        return;
    }
    // Only a changed name or role replaces the state, so edits to other fields do not notify its
    // listeners.
    if (current->displayName == stored.displayName && current->role == stored.role) return;
    setState(stored);
}

QFuture<void> AuthSessionNotifier::onAppPaused() {
    // Pausing again overwrites the earlier time, so the time away counts from the latest pause.
    return futureOf(
        [&] { preferences().setString(kBackgroundedAtKey, formatBackgroundedAt(now())); });
}

QFuture<void> AuthSessionNotifier::onAppResumed() {
    return futureOf([this]() -> QFuture<void> {
        std::optional<QString> stored = preferences().getString(kBackgroundedAtKey);
        // A key whose value cannot be read as text becomes empty text, which fails to parse and so
        // signs out below.
        if (!stored && preferences().containsKey(kBackgroundedAtKey)) stored = QString();
        // Without a mark there was no recorded pause, and the session goes on.
        if (!stored) return QtFuture::makeReadyFuture();
        const QDateTime since = parseBackgroundedAt(*stored);
        // A time that cannot be read proves nothing about how long the app was away: lock.
        if (!since.isValid()) return logout();
        // The difference comes in milliseconds and the limit is in microseconds: 1500 ms becomes
        // 1500000. Exactly the limit still keeps the session.
        const qint64 elapsedMicroseconds = since.msecsTo(now()) * 1000;
        if (elapsedMicroseconds > kBackgroundLimitMicroseconds) return logout();
        // The mark has to go, or the next restoreSession() would take the app as closed while in
        // the background.
        return futureOf([this] { preferences().remove(kBackgroundedAtKey); });
    });
}

// Writes local time without an offset; the added zeros make six fraction digits, so 250 ms ends in
// ".250000".
QString AuthSessionNotifier::formatBackgroundedAt(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("000");
}

QDateTime AuthSessionNotifier::parseBackgroundedAt(const QString& text) {
    // Seconds and a fraction of one to six digits are optional; other text gives an invalid time,
    // which onAppResumed() answers with a sign-out.
    static const QRegularExpression shape(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2})?)(?:\.(\d{1,6}))?$)"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch()) return {};
    const QString base = match.captured(1);
    // A base of 16 characters has no seconds, one of 19 has them. It is read as local time,
    // matching what formatBackgroundedAt() writes.
    QDateTime time =
        QDateTime::fromString(base, base.length() == 16 ? QStringLiteral("yyyy-MM-ddTHH:mm")
                                                        : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The pattern checks digits only, so a month 13 gets this far and is refused here.
    if (!time.isValid()) return {};
    const QString fraction = match.captured(2);
    if (!fraction.isEmpty()) {
        // Padding before the cut gives the fraction its right weight: "5" becomes "500", or 500
        // ms, and "123456" is cut to 123 ms.
        const int milliseconds = QStringView(fraction + QStringLiteral("00")).left(3).toInt();
        time = time.addMSecs(milliseconds);
    }
    return time;
}
