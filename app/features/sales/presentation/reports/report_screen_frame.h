#pragma once

#include <QBoxLayout>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/presentation/exports/sales_export_format.h"

class AppErrorHost;
class AppLocalizations;
class ManagementPage;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// What the payment lines list and the tax and service report share: the "no business" panel,
// the page with its export menu, the body that is a progress indicator while loading, an
// error panel with Retry after a failed load, or the screen's content; and the loads
// themselves. Each load is numbered, and only the newest one may store its result, so a slow
// answer for an earlier filter or an earlier business never replaces a newer one. A change
// of the current business drops the rows of the previous one and loads again.
class ReportScreenFrame : public QWidget {
    Q_OBJECT

public:
    // "Now" for the periods comes from the container's clock.
    ReportScreenFrame(ProviderContainer& container, QWidget* parent);

    // Loads the rows for the current filters; nothing happens without a current business.
    void reload();
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorText() const { return error_; }
    ManagementPage* page() const { return page_; }
    QToolButton* exportButton() const { return exportButton_; }
    void exportAs(SalesExportFormat format) { exportRows(format); }

protected:
    // Starts the query; `store` must be called with its outcome (it drops stale ones).
    virtual void startLoad(const QString& businessId, int generation) = 0;
    // Drops the rows of a previous business.
    virtual void clearRows() = 0;
    virtual void showContent() = 0;
    virtual void retranslate() = 0;
    virtual void exportRows(SalesExportFormat format) = 0;

    // Ends load `generation`: with an error text, or with the rows already stored by the
    // caller when `generation` is still current. Returns whether it was current.
    bool isCurrent(int generation) const { return generation == generation_; }
    void finishLoad(int generation, std::optional<QString> error);

    // Builds the frame around `content`; the screen calls it once from its constructor.
    using Text = std::function<QString(const AppLocalizations&)>;
    void setUp(QWidget* content, Text noBusinessHint);
    void refresh();
    // Puts the filter pane (`side_`) beside the rows from 900 px wide, 320 wide and 360 from
    // 1200, and above them when narrower; then retranslates, as some texts follow the width.
    // It runs on every resize once the screen has set `panes_` and `side_`.
    void relayout();
    void resizeEvent(QResizeEvent* event) override;

    ProviderContainer& container_;
    std::shared_ptr<Clock> clock_;
    QDateTime now() const { return clock_->now(); }
    std::optional<QString> businessId_;
    std::optional<BusinessEntity> business_;
    QBoxLayout* panes_ = nullptr;
    QWidget* side_ = nullptr;

private:
    void updateBody();

    QStackedWidget* modes_ = nullptr;
    QWidget* noBusiness_ = nullptr;
    QLabel* noBusinessTitle_ = nullptr;
    QLabel* noBusinessText_ = nullptr;
    Text noBusinessHint_;
    bool started_ = false;
    ManagementPage* page_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loadingView_ = nullptr;
    AppErrorHost* errorHost_ = nullptr;
    QWidget* content_ = nullptr;
    int generation_ = 0;
    bool loading_ = true;
    std::optional<QString> error_;
    ProviderSubscription businessIdSubscription_;
    ProviderSubscription businessSubscription_;
};
