#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/state/provider_container.h"

class AppLifecycleObserver;
class KeyRelay;

// Decides what the app shows: a waiting page while the database starts and the saved sign-in
// is restored, an error page with Retry when the database or the list of businesses fails,
// the first-business onboarding while there is no business, the PIN login while nobody is
// signed in, and the role-based shell once somebody is. Each new decision goes to the crash
// log once. Once the database's file is found damaged, at the start or later on any screen,
// it shows the damaged page instead of all else: what was kept and where, and the way on
// (keep the damaged file aside and start a new database); another program's file in the
// shop's place gets a page of its own with the same way on, which says the file is not this
// app's. A start that SQLite refuses for what the file holds offers that way on beside Retry;
// an upgrade that failed (the file is as it was, beside its copy) offers Retry alone. A file
// too old to be carried over, which the start reset after keeping its copy, is said once,
// with where the copy is, before the onboarding. It also passes the window's trips to the
// background to the session's lock.
class AppSessionGate : public QWidget {
    Q_OBJECT

public:
    enum class Page {
        waiting,
        databaseError,
        databaseDamaged,
        anotherProgramsFile,
        oldFileKept,
        businessesError,
        onboarding,
        pinLogin,
        shell
    };

    explicit AppSessionGate(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppSessionGate() override;

    Page page() const { return page_; }
    QWidget* currentPage() const { return current_; }
    bool sessionRestored() const { return sessionRestored_; }

    // The lifecycle handler; the window's observer calls it, tests may too.
    void didChangeAppLifecycleState(AppLifecycleState state);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restoreSavedSession();
    void finishRestore();
    void scheduleRebuild();
    void rebuild();
    void _logGateState(const QString& text);
    // Shows a page of that kind and message unless it is already the one on show.
    void showPage(Page page, const QString& key, const std::function<QWidget*()>& make);
    QWidget* waitingPage();
    QWidget* errorPage(const QString& message, std::function<void()> retry);
    // The path of the database file in use; empty when there is none.
    QString databaseFile() const;
    // True when the damaged page, or another program's file's page, is (now) on show.
    bool showDamagedPageIfDamaged();
    // True when the notice of an old file reset after its copy was kept is (now) on show.
    bool showOldFileNoticeIfDue();
    // The message and way on of a start that failed on the database.
    QString bootstrapFailureMessage(std::exception_ptr error, bool& offersFreshStart);
    void setDamagedFileAside();

    ProviderContainer& container_;
    bool sessionRestored_ = false;
    std::optional<QString> lastGateState_;
    bool rebuildQueued_ = false;
    // The copy whose notice was read, so that it is said once.
    QString oldFileNoticeRead_;
    Page page_ = Page::waiting;
    QString pageKey_;
    QPointer<QWidget> current_;
    ProviderSubscription bootstrapSubscription_;
    ProviderSubscription damageSubscription_;
    ProviderSubscription businessesSubscription_;
    bool watchingBusinesses_ = false;
    ProviderSubscription authSubscription_;
    AppLifecycleObserver* lifecycle_ = nullptr;
    // Keys typed between the PIN's Enter and the shell's first page taking the focus.
    KeyRelay* keyRelay_ = nullptr;
};
