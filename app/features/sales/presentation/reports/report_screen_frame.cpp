/*
 * Holds the common shell of a report screen: a notice when there is no business, otherwise a page
 * that shows a progress view, an error with a retry, or the content. Provider and language changes
 * run refresh(), which starts a load only when the business id has changed. reload() numbers each
 * load and passes the number to startLoad(); it comes back through finishLoad(), which drops
 * outdated answers. updateBody() alone picks the view from the loading and error state, and
 * relayout() arranges the panes by width.
 */
#include "features/sales/presentation/reports/report_screen_frame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/clock_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/sales/presentation/reports/report_rows_view.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/circular_progress_indicator.h"
#include "shared/management_page.h"
#include "shared/menu_in_window.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

ReportScreenFrame::ReportScreenFrame(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), clock_(container.read(clockProvider)) {}

// Must run before refresh() or reload() is used, as it creates the widgets they write to.
void ReportScreenFrame::setUp(QWidget* content, Text noBusinessHint) {
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);

    noBusiness_ = new QWidget(modes_);
    noBusiness_->setObjectName(QStringLiteral("reportNoBusiness"));
    auto* nb = new QVBoxLayout(noBusiness_);
    nb->addStretch(1);
    auto* store = new QLabel(noBusiness_);
    store->setPixmap(appIcon(AppIcon::store, theme.colorScheme.outline, 48).pixmap(48, 48));
    nb->addWidget(store, 0, Qt::AlignHCenter);
    noBusinessTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, noBusiness_);
    noBusinessTitle_->setObjectName(QStringLiteral("reportNoBusinessTitle"));
    noBusinessTitle_->setAlignment(Qt::AlignCenter);
    nb->addWidget(noBusinessTitle_);
    noBusinessText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, noBusiness_, Tone::muted);
    noBusinessText_->setObjectName(QStringLiteral("reportNoBusinessText"));
    noBusinessText_->setAlignment(Qt::AlignCenter);
    noBusinessText_->setWordWrap(true);
    nb->addWidget(noBusinessText_);
    nb->addStretch(1);
    noBusinessHint_ = std::move(noBusinessHint);
    modes_->addWidget(noBusiness_);

    page_ = new ManagementPage(theme, modes_);
    exportButton_ = new QToolButton(page_);
    exportButton_->setObjectName(QStringLiteral("reportExportButton"));
    exportButton_->setAutoRaise(true);
    // The button has no action of its own; a press opens the menu at once.
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    exportButton_->setIcon(appIcon(AppIcon::share, theme.colorScheme.onSurface, 22));
    auto* menu = new QMenu(exportButton_);
    QAction* pdf =
        menu->addAction(appIcon(AppIcon::pictureAsPdf, theme.colorScheme.onSurface, 20), QString());
    pdf->setObjectName(QStringLiteral("reportExportPdf"));
    QAction* csv =
        menu->addAction(appIcon(AppIcon::tableChart, theme.colorScheme.onSurface, 20), QString());
    csv->setObjectName(QStringLiteral("reportExportCsv"));
    connect(pdf, &QAction::triggered, this, [this] { exportRows(SalesExportFormat::pdf); });
    connect(csv, &QAction::triggered, this, [this] { exportRows(SalesExportFormat::csv); });
    exportButton_->setMenu(menu);
    keepMenuInsideWindow(menu, exportButton_);
    page_->addTrailing(exportButton_);
    page_->addTrailing(new AppBarAccountSlot(page_));

    body_ = new QStackedWidget(page_);
    loadingView_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loadingView_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    // Below two panes the filters, the totals and the rows scroll as one column (the rows
    // are then as tall as they are); beside the filter pane only the rows scroll.
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("reportContentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content here.
    scroll->setWidget(content);
    content_ = scroll;
    body_->addWidget(content_);
    page_->setBody(body_);
    modes_->addWidget(page_);

    // The id and the business are separate providers and may change one after the other, so both
    // are followed. A second notice with the same id only refreshes the texts and the chosen page.
    businessIdSubscription_ = container_.listen(
        effectiveBusinessIdProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { refresh(); });
    businessSubscription_ = container_.listen(
        effectiveBusinessProvider, [this](const std::optional<BusinessEntity>*,
                                          const std::optional<BusinessEntity>&) { refresh(); });
    onLanguageChanged(this, [this] { refresh(); });
    // The first load starts after the first frame, which shows the progress indicator.
    QTimer::singleShot(0, this, [this] {
        started_ = true;
        reload();
    });
    refresh();
}

void ReportScreenFrame::refresh() {
    const AppLocalizations& t = textsFor(this);
    const std::optional<QString> id = container_.read(effectiveBusinessIdProvider);
    business_ = container_.read(effectiveBusinessProvider);
    noBusinessTitle_->setText(t.noBusinessSelected());
    noBusinessText_->setText(noBusinessText_ ? noBusinessHint_(t) : QString());
    // The actions are found by position, so PDF must stay first and CSV second, as setUp() adds
    // them.
    const QList<QAction*> actions = exportButton_->menu()->actions();
    actions[0]->setText(t.exportPdf());
    actions[1]->setText(t.exportCsv());
    exportButton_->setToolTip(t.export_());
    retranslate();
    if (id != businessId_) {
        businessId_ = id;
        // The rows belong to the business they were loaded for; an export must never put
        // them under another business's name.
        clearRows();
        // A load still running carries the older number, so its answer can be told apart. The step
        // is needed here as well as in reload(), which does not run when the id has become empty.
        ++generation_;
        if (id && started_) reload();
    }
    // An id whose business is not available yet still shows the notice.
    modes_->setCurrentWidget(id && business_ ? static_cast<QWidget*>(page_) : noBusiness_);
    updateBody();
}

// Also serves the error panel's retry. The id is read afresh, because a change may not have
// reached refresh() yet; the rows are then cleared here, and refresh() later finds the id
// unchanged and does not load a second time.
void ReportScreenFrame::reload() {
    const std::optional<QString> id = container_.read(effectiveBusinessIdProvider);
    if (!id) return;
    if (id != businessId_) {
        businessId_ = id;
        clearRows();
    }
    // With two quick reloads numbered 7 and 8, the answer to 7 is no longer the newest and must
    // not end the loading state of 8.
    const int generation = ++generation_;
    loading_ = true;
    error_.reset();
    // The progress view goes up before the load starts, so a load that finishes at once is not
    // covered by it afterwards.
    updateBody();
    startLoad(*id, generation);
}

// Ends the load that was started with this generation; an empty error means success and brings up
// the content. An outdated call changes nothing, not even the loading flag, which belongs to the
// newer load.
void ReportScreenFrame::finishLoad(int generation, std::optional<QString> error) {
    if (!isCurrent(generation)) return;
    loading_ = false;
    error_ = std::move(error);
    updateBody();
}

void ReportScreenFrame::updateBody() {
    if (!body_) return;
    // Loading wins over an error and an error over the content, so showContent() runs only when a
    // load has ended well.
    if (loading_) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (error_) {
        errorHost_->showError(
            container_.read(appThemeProvider), *error_, [this] { reload(); },
            QStringLiteral("reportErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    showContent();
    body_->setCurrentWidget(content_);
}

// Does nothing until both the panes and the side pane exist, so early resize events are harmless.
// From 900 px the panes stand side by side, with 320 px for the side pane and 360 from 1200 on; at
// 899 they are stacked.
void ReportScreenFrame::relayout() {
    if (!panes_ || !side_) return;
    const int w = width();
    const bool twoPanes = w >= 900;
    panes_->setDirection(twoPanes ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (twoPanes) {
        side_->setFixedWidth(w >= 1200 ? 360 : 320);
    } else {
        // The fixed width had set both limits, which would keep the stacked pane narrow.
        side_->setMinimumWidth(0);
        side_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The rows beside the filter pane may form a grid; above it they stay one column.
    for (ReportRowsView* rows : findChildren<ReportRowsView*>()) rows->setGridAllowed(twoPanes);
    retranslate();
}

// Each resize reaches retranslate() through relayout() once the panes exist, so that method has to
// cope with being called often.
void ReportScreenFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}
