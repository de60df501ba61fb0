#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period_choice.h"
#include "shared/period_filter_model.h"

// The business reports without their widgets: the period chosen (a choice, a custom range and
// the refund filter), loading, the error of the last load, and the bundle it made with the
// currency it was made in. A load reads the totals of the current business and names and
// ranks them beside the UI thread, in the language `localeName` gives when the totals are
// there; a later load replaces a running one, so the bundle always matches the filters.
// "Now" for the periods comes from the container's clock.
class BusinessReportsModel : public QObject {
    Q_OBJECT

public:
    BusinessReportsModel(ProviderContainer& container, std::function<QString()> localeName,
                         QObject* parent = nullptr);

    ReportPeriodChoice period() const { return periods_.period(); }
    const std::optional<ReportDateRange>& customRange() const { return periods_.customRange(); }
    std::optional<bool> refundedFilter() const { return periods_.refunded(); }
    ReportPeriod currentPeriod() const;
    // The filters with their chips' labels and selection; the next load reads them.
    const PeriodFilterModel& periods() const { return periods_; }
    void setPeriod(ReportPeriodChoice period) { periods_.choose(period); }
    void setRefundedFilter(std::optional<bool> refunded) { periods_.setRefunded(refunded); }
    // The range, and the custom period with it.
    void setCustomRange(const ReportDateRange& range) { periods_.applyCustomRange(range); }

    // Reads the period again. Without a current business it waits: isWaitingForBusiness().
    void load();
    bool isLoading() const { return loading_; }
    bool isWaitingForBusiness() const { return waiting_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<ReportBundle>& bundle() const { return bundle_; }
    const QString& bundleCurrency() const { return bundleCurrency_; }

signals:
    // The newest load has ended, with a bundle or an error.
    void loaded();

private:
    Task<void> runLoad(quint64 generation, QString businessId);

    ProviderContainer& container_;
    std::function<QString()> localeName_;
    std::shared_ptr<Clock> clock_;
    PeriodFilterModel periods_{
        {DayPeriod::all, DayPeriod::today, DayPeriod::week, DayPeriod::month, DayPeriod::custom},
        DayPeriod::month,
        QStringLiteral(" - ")};
    bool loading_ = true;
    bool waiting_ = false;
    std::optional<QString> error_;
    std::optional<ReportBundle> bundle_;
    QString bundleCurrency_;
    // Each load takes the next number; a result that is not the newest load's is dropped.
    quint64 generation_ = 0;
    ProviderSubscription businessSubscription_;
};
