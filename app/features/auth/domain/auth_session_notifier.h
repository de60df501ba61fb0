#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/state/notifier_provider.h"
#include "core/state/stream.h"
#include "core/utils/clock.h"
#include "features/staff/domain/entities/staff_entity.h"

class PreferencesStore;

// The signed-in staff member of this installation, or none. The sign-in is remembered in the
// preferences store across restarts and ends after more than 300 s in the background. Every
// operation changes the state first (synchronously) and then writes the store; its future
// fails when a write fails, while the state change holds for this run.
// While someone is signed in, the session follows their stored staff row: a change of name
// or role takes effect at once, and a member switched inactive is signed out.
class AuthSessionNotifier : public Notifier<std::optional<StaffEntity>> {
public:
    static constexpr qint64 kBackgroundLimitMicroseconds = 300'000'000;
    static const QString kSessionBusinessIdKey;
    static const QString kSessionStaffIdKey;
    static const QString kBackgroundedAtKey;

    // With no clock the machine's; with no store the container's.
    explicit AuthSessionNotifier(std::shared_ptr<Clock> clock = nullptr,
                                 std::shared_ptr<PreferencesStore> preferences = nullptr);

    std::optional<StaffEntity> build(Ref& ref) override;

    QFuture<void> login(StaffEntity staff);
    QFuture<void> logout();
    // Called once at start. A session that was left while the app was in the background is
    // never restored. A restored member also becomes the current business's member: the
    // selected business is set to theirs.
    QFuture<void> restoreSession();
    QFuture<void> onAppPaused();
    // A stored background time that cannot be read counts as expired.
    QFuture<void> onAppResumed();

    // "2025-03-04T09:15:30.123000": local time, no zone, six fraction digits.
    static QString formatBackgroundedAt(const QDateTime& time);
    // Invalid when the text is not such a time (a zone suffix is refused as well).
    static QDateTime parseBackgroundedAt(const QString& text);

private:
    PreferencesStore& preferences() const;
    QDateTime now() const;
    void followStoredRow(const StaffEntity& staff);
    void applyStoredRow(const StaffEntity& stored);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<PreferencesStore> preferences_;
    StreamSubscription follow_;
};
