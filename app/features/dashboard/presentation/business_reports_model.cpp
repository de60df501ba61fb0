#include "features/dashboard/presentation/business_reports_model.h"

#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/dashboard/providers/dashboard_repository_provider.h"
#include "l10n/app_localizations.h"

BusinessReportsModel::BusinessReportsModel(ProviderContainer& container,
                                           std::function<QString()> localeName, QObject* parent)
    : QObject(parent),
      container_(container),
      localeName_(std::move(localeName)),
      clock_(container.read(clockProvider)),
      // Keeps the current business read while the model lives: unwatched, it would be let go
      // and read anew for every load.
      businessSubscription_(container.listen(
          effectiveBusinessProvider,
          [](const std::optional<BusinessEntity>*, const std::optional<BusinessEntity>&) {})) {}

ReportPeriod BusinessReportsModel::currentPeriod() const {
    return reportPeriodFor(periods_.period(), periods_.customRange(), periods_.refunded(),
                           clock_->now());
}

void BusinessReportsModel::load() {
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    waiting_ = !businessId;
    if (!businessId) return;
    loading_ = true;
    error_.reset();
    runLoad(++generation_, *businessId);
}

Task<void> BusinessReportsModel::runLoad(quint64 generation, QString businessId) {
    std::optional<QString> error;
    try {
        const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
        const int lowStockThreshold = business ? business->minStockQuantityAlert : 10;
        const ReportPeriod period = currentPeriod();
        // A read that cannot start fails like one that fails, from the event loop.
        QFuture<ReportTotals> totals = futureOf([&] {
            return container_.read(dashboardRepositoryProvider)
                ->loadReportTotals(businessId, period, lowStockThreshold);
        });
        // Awaited as a bare completion, so the totals are moved on rather than copied.
        co_await awaitFuture(QFuture<void>(totals), this);
        if (generation != generation_) co_return;
        const std::optional<BusinessEntity> current = container_.read(effectiveBusinessProvider);
        const QString currency = current ? current->currency : QStringLiteral("USD");
        // A catalogue of its own, so no language change can pull it away from the naming.
        std::shared_ptr<const AppLocalizations> texts =
            lookupAppLocalizations(QLocale(localeName_()));
        // The bundle takes its texts out of the totals, which are let go after it is delivered.
        QFuture<ReportBundle> building =
            QtConcurrent::run([read = totals.takeResult(), texts]() mutable {
                return buildReportBundle(std::move(read), *texts);
            });
        ReportBundle bundle = co_await awaitFuture(building, this);
        if (generation != generation_) co_return;
        bundle_ = std::move(bundle);
        bundleCurrency_ = currency;
    } catch (...) {
        if (generation != generation_) co_return;
        error = userFacingErrorText(std::current_exception());
    }
    error_ = std::move(error);
    loading_ = false;
    emit loaded();
}
