/*
 * Runs the start-up work around the app view and keeps the offline notice above it. The
 * constructor subscribes to the providers and queues afterFirstFrame, which sends the heartbeat,
 * follows the engine's busy signal, checks the server and starts the probe timer; a resume repeats
 * all but the engine step. An answer goes from serverReachable through updateBackendWarning to
 * setBackendWarning and placeNotice, and a reachable answer to a timer probe also leads to
 * runSyncNow. probeInFlight_ keeps probes from overlapping, and warningGeneration_ drops outdated
 * results.
 */
#include "startup/sync_bootstrap.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

#include "core/analytics/usage_heartbeat.h"
#include "core/database/daos/business_dao.h"
#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/providers/anonymous_usage_service.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_http.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

const Provider<SyncBootstrapTiming> syncBootstrapTimingProvider(
    QStringLiteral("syncBootstrapTimingProvider"), [](Ref&) { return SyncBootstrapTiming{}; });

ProviderOverride appAnonymousUsageHeartbeat() {
    return anonymousUsageServiceProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<AnonymousUsageService> {
            const SyncServiceOptions sync = ref.read(syncServiceOptionsProvider);
            UsageHeartbeatOptions options;
            options.baseUrl = sync.baseUrl;
            // The preferences store is watched while the sync options are only read: a new store
            // makes a new heartbeat service, changed options do not.
            options.preferences = ref.watch(preferencesStoreProvider);
            options.clock = sync.clock;
            return std::make_shared<AnonymousUsageHeartbeat>(std::move(options));
        });
}

SyncTimeouts probeTimeouts(const SyncBootstrapTiming& timing) {
    SyncTimeouts timeouts;
    // Opening includes connecting, so the smaller limit governs: 5000 ms to connect with 3000 ms
    // to open gives 3000. The idle limit below takes the longer of the head and body waits, so it
    // is not shorter than either.
    timeouts.connectMs = std::min(timing.probeConnectMs, timing.probeOpenMs);
    timeouts.sendMs = timing.probeResponseMs;
    timeouts.readMs = timing.probeBodyMs;
    timeouts.idleMs = std::max(timing.probeResponseMs, timing.probeBodyMs);
    return timeouts;
}

namespace {

constexpr int kNoticeMargin = 8;
constexpr int kNoticeSideMargin = 16;

QString probeUrl(const QString& base) {
    // Adds the slash only when it is missing: a base ending in "/api" or in "/api/" gives
    // "/api/store_config.php" both times.
    const QString root = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return root + QStringLiteral("store_config.php");
}

}  // namespace

OfflineNoticePill::OfflineNoticePill(const AppTheme& theme, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("offlineNoticePill"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets the style sheet set in applyTheme paint the fill and border; the class has no paint
    // code of its own.
    setAttribute(Qt::WA_StyledBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.08 * 255)));
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(10);
    setGraphicsEffect(shadow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    icon_ = new AppIconWidget(AppIcon::cloudOff, 16, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("offlineNoticeText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(theme.textTheme.labelMedium.font(font()));
    row->addWidget(label_, 1);
    // applyTheme and retranslate write to icon_ and label_, so both calls come after those are
    // made.
    applyTheme(theme);
    retranslate();
    onLanguageChanged(this, [this] { retranslate(); });
}

void OfflineNoticePill::applyTheme(const AppTheme& theme) {
    const AppColorScheme& cs = theme.colorScheme;
    // A theme may leave surfaceContainerHigh unset; the plain surface colour then stands in.
    QColor fill = cs.surfaceContainerHigh.isValid() ? cs.surfaceContainerHigh : cs.surface;
    fill.setAlphaF(0.96);
    // HexArgb carries the 0.96 opacity into the sheet, where a plain name() would drop it. The id
    // selector keeps the fill and border off the label and icon inside the pill.
    setStyleSheet(QStringLiteral("#offlineNoticePill { background: %1; border: 1px solid %2; "
                                 "border-radius: 16px; }")
                      .arg(fill.name(QColor::HexArgb), cs.outlineVariant.name()));
    icon_->setColor(cs.onSurfaceVariant);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, cs.onSurface);
    label_->setPalette(palette);
}

QSize OfflineNoticePill::sizeWithin(int available) const {
    // A word-wrapping label asks for a narrow width of its own accord; the pill is as wide
    // as its text on one line, and wraps only when the window is narrower than that.
    // The icon has a fixed size and no size hint of its own.
    const QSize iconSize = icon_->minimumSize();
    const QMargins margins = layout()->contentsMargins();
    // Everything across the pill except the text. With a 16 px icon that is 12 + 12 + 16 + 8 = 48.
    // A text 200 px wide counts as 202, so the pill asks for 250; with only 200 available it
    // becomes 200 wide and the text wraps within 152.
    const int chrome = margins.left() + margins.right() + iconSize.width() + layout()->spacing();
    const int textWidth = label_->fontMetrics().horizontalAdvance(label_->text()) + 2;
    const int w = std::max(0, std::min(chrome + textWidth, available));
    // A window narrower than the icon and margins would leave a text width of zero or less, so the
    // label is measured at 1 px or more.
    const int labelHeight = label_->heightForWidth(std::max(1, w - chrome));
    const int h = margins.top() + margins.bottom() + std::max(labelHeight, iconSize.height());
    return {w, h};
}

int OfflineNoticePill::lineCount() const {
    const int line = label_->fontMetrics().lineSpacing();
    // Rounds the label's height to the nearest whole line: 30 px at a spacing of 16 gives (30 + 8)
    // / 16 = 2. The result is at least 1, also when the font reports no spacing.
    return line > 0 ? std::max(1, (label_->height() + line / 2) / line) : 1;
}

QString OfflineNoticePill::text() const { return label_->text(); }

void OfflineNoticePill::retranslate() {
    label_->setText(textsFor(this).cloudSyncBackendUnavailable());
    updateGeometry();  // the bootstrap places the pill again for the new text
}

SyncBootstrap::SyncBootstrap(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container), child_(child) {
    setObjectName(QStringLiteral("syncBootstrap"));
    // Watching the engine's provider makes and starts the engine, and keeps it.
    engineSubscription_ = container_.listen(
        syncServiceProvider,
        [this](const std::shared_ptr<SyncEngine>*, const std::shared_ptr<SyncEngine>& next) {
            // Until the first frame the engine is taken up there.
            if (started_) followEngine(next);
        });
    container_.read(syncServiceProvider);
    bootstrapSubscription_ =
        container_.listen(appBootstrapProvider, [this](const auto*, const auto& next) {
            if (next.isLoading() || bootstrapWaiters_.empty()) return;
            // The waiters are taken out before they run: one of them may call whenBootstrapped
            // again, and that must not add to the vector being walked.
            auto waiters = std::move(bootstrapWaiters_);
            bootstrapWaiters_.clear();
            for (auto& waiter : waiters) waiter(!next.hasError());
        });
    child_->setParent(this);
    pill_ = new OfflineNoticePill(container_.read(appThemeProvider), this);
    pill_->hide();
    themeSubscription_ = container_.listen(
        appThemeProvider,
        [this](const AppTheme*, const AppTheme& next) { pill_->applyTheme(next); });
    // Online sync switched on or off while the app runs: the server is probed again, so the
    // notice follows its condition without waiting for a restart or a resume.
    businessesSubscription_ = container_.listen(
        businessesStreamProvider, [this](const AsyncValue<std::vector<BusinessEntity>>*,
                                         const AsyncValue<std::vector<BusinessEntity>>& next) {
            if (!next.hasValue() || next.hasError()) return;
            bool anyOnline = false;
            for (const BusinessEntity& business : next.value()) {
                anyOnline = anyOnline || business.syncEnabled;
            }
            // The first list only sets the starting point, since afterFirstFrame makes a check of
            // its own. From unset to true nothing is sent; from true to false, once started, the
            // server is probed again.
            const bool changed = anyOnline_.has_value() && *anyOnline_ != anyOnline;
            anyOnline_ = anyOnline;
            if (changed && started_) refreshBackendWarning();
        });
    // After the first frame.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

SyncBootstrap::~SyncBootstrap() {
    // The QWidget base deletes the pill and the child only after this body and the members are
    // gone. The listeners are cut first, so that no theme, engine or business change reaches a
    // view that is half torn down.
    if (busyListener_) QObject::disconnect(busyListener_);
    engineSubscription_.close();
    bootstrapSubscription_.close();
    themeSubscription_.close();
    businessesSubscription_.close();
}

void SyncBootstrap::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // By the first show the view has its place in a window, so window() gives the top-level one,
    // which is not certain in the constructor. The null check keeps a later show from adding a
    // second observer.
    if (lifecycle_ == nullptr) {
        lifecycle_ = new AppLifecycleObserver(
            window(), [this](AppLifecycleState state) { didChangeAppLifecycleState(state); }, this);
    }
}

bool SyncBootstrap::event(QEvent* event) {
    // The pill is in no layout, so its updateGeometry call arrives here as a LayoutRequest and the
    // pill is measured again, for example after a language change.
    if (event->type() == QEvent::LayoutRequest) placeNotice();
    return QWidget::event(event);
}

void SyncBootstrap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNotice();
}

void SyncBootstrap::placeNotice() {
    if (!showBackendWarning_) {
        child_->setGeometry(rect());
        return;
    }
    // The notice sits in a band of its own above the app: nothing of the app is under it,
    // and it stays below whatever is raised over the window (a dialog's scrim).
    const QSize size = pill_->sizeWithin(std::max(0, width() - 2 * kNoticeSideMargin));
    pill_->setGeometry((width() - size.width()) / 2, kNoticeMargin, size.width(), size.height());
    // The band is the pill plus a margin above and below: a pill 32 px high gives 8 + 32 + 8 = 48,
    // so in a window 600 px high the child starts at 48 and gets 552. Capping it at the window's
    // height keeps the child's height from going negative.
    const int band = std::min(height(), kNoticeMargin + size.height() + kNoticeMargin);
    child_->setGeometry(0, band, width(), height() - band);
}

void SyncBootstrap::afterFirstFrame() {
    if (started_) return;
    started_ = true;
    sendHeartbeat();
    // Stays null when the provider throws. followEngine then has nothing to connect to, and the
    // subscription hands over an engine that comes later.
    std::shared_ptr<SyncEngine> engine;
    try {
        engine = container_.read(syncServiceProvider);
    } catch (const std::exception&) {
    }
    followEngine(engine);
    // This check is immediate but serves only the notice. The timer's first probe comes a full
    // period later, and only a timer probe can start the extra sync pass.
    refreshBackendWarning();
    scheduleSyncAttempt();
}

void SyncBootstrap::followEngine(const std::shared_ptr<SyncEngine>& engine) {
    // The subscription and afterFirstFrame may both bring the same engine; a second connection
    // would handle each busy change twice.
    if (engine == busyEngine_) return;
    if (busyListener_) QObject::disconnect(busyListener_);
    busyListener_ = {};
    busyEngine_ = engine;
    if (!busyEngine_) return;
    // Taken before connecting, so that work already under way when the engine is taken up still
    // counts: its end is seen as a change from true to false.
    lastBusy_ = busyEngine_->busy();
    busyListener_ = connect(busyEngine_.get(), &SyncEngine::busyChanged, this, [this](bool busy) {
        // An import or a restore has ended: the businesses are read again.
        if (lastBusy_ && !busy) container_.invalidate(businessesStreamProvider);
        lastBusy_ = busy;
    });
}

void SyncBootstrap::sendHeartbeat() {
    try {
        const AppConfig config = container_.read(appConfigProvider);
        container_.read(anonymousUsageServiceProvider)->sendHeartbeat(config);
    } catch (const std::exception&) {
        // The heartbeat never matters to the user.
    }
}

void SyncBootstrap::scheduleSyncAttempt() {
    probeAttempts_ = 0;
    // The timer is replaced, not restarted, because it also identifies its series of probes: a
    // late answer compares its own timer with probeTimer_ to learn whether the series is still
    // current.
    delete probeTimer_;
    probeTimer_ = new QTimer(this);
    probeTimer_->setInterval(container_.read(syncBootstrapTimingProvider).probePeriodMs);
    connect(probeTimer_, &QTimer::timeout, this, [this] { probeTick(); });
    probeTimer_->start();
}

void SyncBootstrap::probeTick() {
    // The limit is checked on the tick after the last probe. With 12 s and 6 probes, each answered
    // before the next tick, probes go out at 12 to 72 s and the tick at 84 s ends the series;
    // until then probing() stays true. Ticks skipped for an unanswered probe do not count.
    if (probeAttempts_ >= container_.read(syncBootstrapTimingProvider).maxProbes) {
        probeTimer_->deleteLater();
        probeTimer_ = nullptr;
        return;
    }
    // One probe at a time: a tick while the last one is unanswered waits for the next.
    if (probeInFlight_) return;
    ++probeAttempts_;
    QPointer<QTimer> timer = probeTimer_;
    serverReachable([this, timer](bool reachable) {
        updateBackendWarning(reachable);
        // An answer from a replaced series still updates the notice but must not stop the new
        // timer or start a sync. The QPointer turns null when its timer is deleted, so a new timer
        // at the same address is not taken for the old one.
        if (!reachable || !timer || timer != probeTimer_) return;
        probeTimer_->deleteLater();
        probeTimer_ = nullptr;
        runSyncNow();
    });
}

void SyncBootstrap::runSyncNow() {
    if (syncRunning_) return;
    // Set before waiting, because whenBootstrapped may call back before it returns. It covers both
    // the wait and the pass, so a second request in that time is dropped. The callback runs even
    // when the bootstrap failed.
    syncRunning_ = true;
    whenBootstrapped([this](bool) {
        std::shared_ptr<SyncEngine> engine;
        try {
            engine = container_.read(syncServiceProvider);
        } catch (const std::exception&) {
        }
        if (!engine) {
            // Without this reset no later probe could start a pass.
            syncRunning_ = false;
            return;
        }
        whenFinished(engine->runOnce(), this, [this](QFuture<void>) { syncRunning_ = false; });
    });
}

// Sends one probe without checking for another under way; both callers look at probeInFlight_
// first. When the request cannot even be made, done(false) runs before this returns.
void SyncBootstrap::serverReachable(std::function<void(bool)> done) {
    const SyncBootstrapTiming timing = container_.read(syncBootstrapTimingProvider);
    const QString base = container_.read(syncServiceOptionsProvider).baseUrl.trimmed();
    QFuture<SyncHttpResponse> probe;
    try {
        probe = sendSyncRequest(SyncHttpRequest::get(QUrl(probeUrl(base))), probeTimeouts(timing));
    } catch (const std::exception&) {
        done(false);
        return;
    }
    // Set only once the request is out. Set any earlier, it would stay true after the catch above,
    // and later probes would be held back for good.
    probeInFlight_ = true;
    ++probesSent_;
    whenFinished(probe, this, [this, done](QFuture<SyncHttpResponse> answered) {
        probeInFlight_ = false;
        bool reachable = false;
        try {
            // result() rethrows the request's failure, so a timeout or a refused connection ends
            // in the catch below.
            reachable = answered.result().isSuccess();
        } catch (...) {
            // Any failure means not reachable; nothing is logged.
        }
        done(reachable);
    });
}

// Answers at once when the bootstrap has already finished or its provider throws; otherwise done
// is queued for the constructor's listener. Callers must therefore have their state ready before
// calling.
void SyncBootstrap::whenBootstrapped(std::function<void(bool)> done) {
    AsyncValue<std::monostate> state = AsyncValue<std::monostate>::loading();
    try {
        state = container_.read(appBootstrapProvider);
    } catch (const std::exception&) {
        done(false);
        return;
    }
    if (!state.isLoading()) {
        done(!state.hasError());
        return;
    }
    bootstrapWaiters_.push_back(std::move(done));
}

void SyncBootstrap::updateBackendWarning(bool reachable) {
    // Only the latest probe's outcome may change the notice.
    const int generation = ++warningGeneration_;
    if (reachable) {
        setBackendWarning(false);
        return;
    }
    whenBootstrapped([this, generation](bool ok) {
        if (generation != warningGeneration_) return;
        if (!ok) {
            setBackendWarning(false);
            return;
        }
        QFuture<std::vector<BusinessesData>> businesses;
        try {
            // Reads the table itself, so the notice does not depend on anyOnline_, which stays
            // unset until the stream has delivered a list.
            businesses = container_.read(databaseProvider)->businessDao().all();
        } catch (const std::exception&) {
            setBackendWarning(false);
            return;
        }
        whenFinished(businesses, this,
                     [this, generation](QFuture<std::vector<BusinessesData>> read) {
                         // Checked again, since a newer answer may have come in during the read.
                         if (generation != warningGeneration_) return;
                         bool anyOnline = false;
                         try {
                             for (const BusinessesData& business : read.result()) {
                                 anyOnline = anyOnline || business.syncEnabled();
                             }
                         } catch (...) {
                             anyOnline = false;  // a failed read keeps the notice hidden
                         }
                         setBackendWarning(anyOnline);
                     });
    });
}

void SyncBootstrap::setBackendWarning(bool shown) {
    if (shown == showBackendWarning_) return;
    // placeNotice reads this flag, so it changes first: shown, the child gives up the band;
    // hidden, it gets the whole area back.
    showBackendWarning_ = shown;
    pill_->setVisible(shown);
    placeNotice();
}

void SyncBootstrap::refreshBackendWarning() {
    if (probeInFlight_) return;  // its answer updates the notice
    serverReachable([this](bool reachable) { updateBackendWarning(reachable); });
}

void SyncBootstrap::didChangeAppLifecycleState(AppLifecycleState state) {
    if (state != AppLifecycleState::resumed) return;
    sendHeartbeat();
    refreshBackendWarning();
    // Starts a new series even when the last one had used up its probes, so each resume allows
    // maxProbes more.
    scheduleSyncAttempt();
}
