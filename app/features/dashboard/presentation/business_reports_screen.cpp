/*
 * Shows a business's reports for the chosen period and refund state, and exports them as PDF or
 * CSV. A filter change goes into the model first, then the texts are refreshed and a load starts;
 * when the model signals the end, the cards are built from its bundle and the matching page of a
 * stacked widget is raised. The page shown is worked out anew from the business provider and the
 * model, so no page state is kept here. One filter panel is reused by each report layout, so it
 * has to be taken out of the old report before that is cleared.
 */
#include "features/dashboard/presentation/business_reports_screen.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/export/exports.h"
#include "core/printing/printer_errors.h"
#include "core/providers/clock_provider.h"
#include "core/services/share_service.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/dashboard/domain/reports/report_csv.h"
#include "features/dashboard/presentation/business_report_cards.h"
#include "features/dashboard/presentation/business_report_pdf.h"
#include "features/dashboard/presentation/report_charts.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/circular_progress_indicator.h"
#include "shared/dialog_actions.h"
#include "shared/export_share.h"
#include "shared/localized_error_text.h"
#include "shared/management_page.h"
#include "shared/print_orchestration.h"
#include "shared/share_position_origin.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Empties the layout until takeAt(0) returns null. The layout items are deleted at once, but their
// widgets with deleteLater, so a replaced report can still be read until control returns to the
// event loop.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// Stacks the widgets, reparented to a new host, with the spare height gathered below them.
// Reparenting hides a widget that was visible under another parent, which is why rebuildReport
// shows the filter panel again afterwards.
QWidget* column(const std::vector<QWidget*>& widgets, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    for (QWidget* w : widgets) {
        w->setParent(host);
        box->addWidget(w);
    }
    box->addStretch(1);
    return host;
}

}  // namespace

// Builds the fixed frame and leaves the cards to rebuildReport. The locale lambda is called by the
// model during a load, not here, so a load follows the language in use at that moment.
BusinessReportsScreen::BusinessReportsScreen(ProviderContainer& container, AccountMenu accountMenu,
                                             QWidget* parent)
    : QWidget(parent),
      container_(container),
      clock_(container.read(clockProvider)),
      model_(new BusinessReportsModel(
          container, [this] { return textsFor(this).localeName(); }, this)) {
    setObjectName(QStringLiteral("businessReportsScreen"));
    connect(model_, &BusinessReportsModel::loaded, this, &BusinessReportsScreen::showLoaded);
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);
    auto* titleTile = new QLabel(page_);
    titleTile->setObjectName(QStringLiteral("reportsTitleIcon"));
    titleTile->setFixedSize(36, 36);
    titleTile->setAlignment(Qt::AlignCenter);
    titleTile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                 .arg(theme.colorScheme.primaryContainer.name()));
    titleTile->setPixmap(
        appIcon(AppIcon::insights, theme.colorScheme.onPrimaryContainer, 20).pixmap(20, 20));
    page_->setTitleIcon(titleTile);

    export_ = new QToolButton(page_);
    export_->setObjectName(QStringLiteral("reportsExportButton"));
    export_->setAutoRaise(true);
    export_->setIcon(appIcon(AppIcon::share, theme.colorScheme.onSurfaceVariant, 22));
    export_->setPopupMode(QToolButton::InstantPopup);
    exportMenu_ = new QMenu(export_);
    export_->setMenu(exportMenu_);
    // PDF is added first and CSV second; refreshTexts fills in their labels by these positions, so
    // a new entry placed before them would take the wrong text.
    QAction* pdf = exportMenu_->addAction(QString());
    pdf->setObjectName(QStringLiteral("reportsExportPdf"));
    QAction* csv = exportMenu_->addAction(QString());
    csv->setObjectName(QStringLiteral("reportsExportCsv"));
    connect(pdf, &QAction::triggered, this, [this] { exportReport(ExportFormat::pdf); });
    connect(csv, &QAction::triggered, this, [this] { exportReport(ExportFormat::csv); });
    page_->addTrailing(export_);
    // An empty account menu function means no menu widget; calling it unchecked would throw
    // std::bad_function_call.
    if (accountMenu) page_->addTrailing(accountMenu(page_));

    // The order in which pages are added matters: no business is 0, loading 1, error 2 and the
    // scrolled report 3, and showState raises the report by its index.
    body_ = new QStackedWidget(page_);
    noBusiness_ = new AppErrorHost(body_);
    body_->addWidget(noBusiness_);
    loadingView_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loadingView_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("reportsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reportHost_ = new QWidget(scroll);
    // This layout holds one report at a time; rebuildReport clears it, sets its margins for the
    // window width and adds the new report.
    new QVBoxLayout(reportHost_);
    scroll->setWidget(reportHost_);
    body_->addWidget(scroll);
    page_->setBody(body_);

    // The filter panel, built once and placed into each layout of the report.
    // Hidden until the first report takes it in: shown as the screen's own child it would sit
    // over the app bar's corner while the report loads.
    filters_ = new QFrame(this);
    filters_->setObjectName(QStringLiteral("reportsFilters"));
    filters_->hide();
    markAsCard(filters_);
    auto* filterColumn = new QVBoxLayout(filters_);
    filterColumn->setContentsMargins(12, 12, 12, 12);
    filterColumn->setSpacing(10);
    auto* chipScroll = new QScrollArea(filters_);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* chipRow = new QWidget(chipScroll);
    auto* chipBox = new QHBoxLayout(chipRow);
    chipBox->setContentsMargins(0, 0, 0, 0);
    chipBox->setSpacing(8);
    const PeriodFilterModel& periods = model_->periods();
    // A chip's place in chips_ is also its index in the period model, which refreshTexts uses for
    // labels and selection.
    for (int i = 0; i < periods.chipCount(); ++i) {
        auto* chip = new QPushButton(chipRow);
        chip->setObjectName(QStringLiteral("reportsPeriodChip"));
        chip->setCheckable(true);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setButtonVariant(chip, AppButtonVariant::chip);
        chipBox->addWidget(chip);
        chips_ << chip;
        // The chip that opens the picker changes no filter by itself; the period changes once a
        // range is applied. The other chips start a load straight away.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (model_->periods().chipOpensPicker(i)) {
                pickCustomDateRange();
            } else {
                choosePeriod(model_->periods().chipPeriod(i));
            }
        });
    }
    chipBox->addStretch(1);
    chipScroll->setWidget(chipRow);
    // The height is fixed because the vertical bar is off. The 14 pixels beyond the row's own
    // height give space to the horizontal bar, which takes its room from inside the scroll area.
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 14);
    filterColumn->addWidget(chipScroll);
    auto* segmentRow = new QHBoxLayout();
    segmentRow->setSpacing(0);
    for (int i = 0; i < PeriodFilterModel::refundSegmentCount; ++i) {
        const std::optional<bool> value = PeriodFilterModel::refundStateAt(i);
        auto* segment = new QPushButton(filters_);
        segment->setObjectName(QStringLiteral("reportsRefundSegment"));
        segment->setCheckable(true);
        setButtonVariant(segment, AppButtonVariant::outlined);
        // Three segments share the 360 px filter column: the outlined button's wide side
        // padding would leave "Refunded" and its translations too little room.
        segment->setStyleSheet(QStringLiteral("padding-left: 6px; padding-right: 6px;"));
        segmentRow->addWidget(segment, 1);
        segments_ << segment;
        connect(segment, &QPushButton::clicked, this, [this, value] { chooseRefunded(value); });
    }
    filterColumn->addLayout(segmentRow);

    // A business that arrives while the model waits for one starts the load that could not run
    // earlier. When the business goes away, showState switches to the page that says none is
    // selected.
    businessSubscription_ = container_.listen(
        effectiveBusinessProvider,
        [this](const std::optional<BusinessEntity>*, const std::optional<BusinessEntity>& next) {
            refreshTexts();
            if (next && model_->isWaitingForBusiness()) {
                load();
            } else if (!next) {
                showState();
            }
        });
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    // The cards are rebuilt from the bundle at hand, without a new read. During a load this is
    // skipped, since a load that succeeds builds them anyway.
    onLanguageChanged(this, [this] {
        refreshTexts();
        if (model_->bundle() && !model_->isLoading()) rebuildReport();
    });
    refreshTexts();
    // The model counts as loading from its construction, so with a business the loading page is up
    // before the queued first load has begun.
    showState();
    // The first load once the page is up, as the page opens.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// Brings the title, export menu, chips and segments in line with the language, the business and
// the model's filters. It only reads the model, so a filter has to be set before this is called.
void BusinessReportsScreen::refreshTexts() {
    const AppLocalizations& t = textsFor(this);
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    page_->setTitle(t.businessReports());
    page_->setSubtitle(business ? business->name : QString());
    export_->setVisible(business.has_value());
    export_->setToolTip(t.export_());
    exportMenu_->actions()[0]->setText(t.exportPdf());
    exportMenu_->actions()[1]->setText(t.exportCsv());
    const PeriodFilterModel& periods = model_->periods();
    for (int i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(periods.chipLabel(i, t));
        // A click toggles a checkable button by itself, so clicking the selected chip would leave
        // it unchecked; this puts back what the model says. setChecked does not emit clicked, so
        // no load follows from it.
        chips_[i]->setChecked(periods.isChipSelected(i));
    }
    // The style sheet gives each chip the fixed minimum width of an empty chip, so a row
    // narrower than its labels would squeeze them to that: the row keeps their full width and
    // scrolls instead.
    if (!chips_.isEmpty()) {
        QWidget* row = chips_.first()->parentWidget();
        // The style has to be applied before measuring, as it changes the size hints; invalidating
        // the layout then drops the hint cached for the earlier texts.
        for (QAbstractButton* chip : chips_) chip->ensurePolished();
        row->layout()->invalidate();
        row->setMinimumWidth(row->layout()->sizeHint().width());
    }
    for (int i = 0; i < segments_.size(); ++i) {
        segments_[i]->setText(PeriodFilterModel::refundSegmentLabel(i, t));
        segments_[i]->setChecked(periods.isRefundSegmentSelected(i));
    }
}

QString BusinessReportsScreen::customChipLabel() const { return model_->periods().customLabel(); }

ReportPeriod BusinessReportsScreen::currentPeriod() const { return model_->currentPeriod(); }

// The model takes the period first, because both the chip selection and the load read it from
// there. The other filter setters keep the same order.
void BusinessReportsScreen::choosePeriod(ReportPeriodChoice period) {
    model_->setPeriod(period);
    refreshTexts();
    load();
}

void BusinessReportsScreen::chooseRefunded(std::optional<bool> refunded) {
    model_->setRefundedFilter(refunded);
    refreshTexts();
    load();
}

void BusinessReportsScreen::applyCustomRange(const ReportDateRange& range) {
    model_->setCustomRange(range);
    refreshTexts();
    load();
}

// Asks for a first and last day in a dialog, starting from the model's picker range. Cancelling
// leaves the filters and the report as they were; accepting goes through applyCustomRange, which
// loads.
void BusinessReportsScreen::pickCustomDateRange() {
    refreshTexts();  // the chip stays as it was until a range is applied
    const AppLocalizations& t = textsFor(this);
    const QDateTime now = clock_->now();
    const ReportDateRange initial = model_->periods().pickerRange(now);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("reportsDateRangeDialog"));
    dialog->setWindowTitle(t.selectCustomDateRange());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout(dialog);
    form->addRow(new QLabel(t.selectCustomDateRange(), dialog));
    auto makeEdit = [&](const QDate& date) {
        auto* edit = new QDateEdit(date, dialog);
        edit->setCalendarPopup(true);
        edit->setMinimumDate(firstSelectableDay());
        edit->setMaximumDate(lastSelectableDay(now));
        return edit;
    };
    QDateEdit* start = makeEdit(initial.first);
    start->setObjectName(QStringLiteral("reportsRangeStart"));
    QDateEdit* end = makeEdit(initial.last);
    end->setObjectName(QStringLiteral("reportsRangeEnd"));
    form->addRow(start);
    form->addRow(end);
    // Moving the start past the end pulls the end along: with 5 May as the end, choosing 10 May as
    // the start makes both 10 May. Moving the end back is not followed here but settled when the
    // range is applied.
    connect(start, &QDateEdit::dateChanged, end, [end](const QDate& d) {
        if (end->date() < d) end->setDate(d);
    });
    auto* cancel = new QPushButton(t.cancel(), dialog);
    cancel->setObjectName(QStringLiteral("reportsRangeCancel"));
    auto* apply = new QPushButton(t.apply(), dialog);
    apply->setObjectName(QStringLiteral("reportsRangeApply"));
    apply->setDefault(true);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(apply, &QPushButton::clicked, dialog, &QDialog::accept);
    form->addRow(makeDialogActions(cancel, apply));
    QPointer<BusinessReportsScreen> self(this);
    // An end before the start is raised to it, so 10 May to 5 May becomes the single day 10 May.
    // The edits can still be read here although the dialog deletes itself on close, because that
    // deletion is deferred to the event loop.
    connect(dialog, &QDialog::accepted, this, [self, start, end] {
        if (!self || !isMounted(self)) return;
        self->applyCustomRange({start->date(), std::max(start->date(), end->date())});
    });
    // open() returns at once instead of running a nested loop, so the result comes through the
    // accepted signal.
    dialog->open();
}

// showState comes after the model's load because the model marks itself as loading, and clears the
// last error, before that call returns. Without a business the model only notes that it is
// waiting, and the page for no business is shown.
void BusinessReportsScreen::load() {
    refreshTexts();
    model_->load();
    showState();
}

// Runs when the newest load has ended. An error is shown at once and leaves the old cards alone; a
// bundle is made into cards first and shown in the next turn. In both cases loaded() follows
// showState, so listeners find the right page up.
void BusinessReportsScreen::showLoaded() {
    if (!isMounted(this)) return;
    if (model_->error()) {
        showState();
        emit loaded();
        return;
    }
    rebuildReport();
    // Shown in a turn of its own: building the cards and showing them (their styles, the
    // first layout) are each a stretch of the UI thread, and a key pressed meanwhile is
    // handled between them.
    QTimer::singleShot(0, this, [this] {
        // The state is read again here, so if another load began in between, the loading page
        // stays up rather than the report.
        showState();
        emit loaded();
    });
}

// Picks the page by precedence: no business, then loading, then error, then the report.
void BusinessReportsScreen::showState() {
    const AppLocalizations& t = textsFor(this);
    // This has to come before the loading check: the model starts out as loading and its load
    // returns early without a business, so the loading page would otherwise stay up with nothing
    // to end it.
    if (!container_.read(effectiveBusinessProvider)) {
        noBusiness_->showError(container_.read(appThemeProvider), t.noBusinessSelected(), {},
                               QString());
        body_->setCurrentWidget(noBusiness_);
        return;
    }
    if (model_->isLoading()) {
        body_->setCurrentWidget(loadingView_);
        return;
    }
    if (const std::optional<QString>& error = model_->error()) {
        errorHost_->showError(
            container_.read(appThemeProvider), *error, [this] { load(); },
            QStringLiteral("reportsErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    // The scroll area is the fourth page added to body_ and has no member of its own, hence the
    // index.
    body_->setCurrentIndex(3);
}

// Replaces the whole report with cards made from the model's bundle, in one or two columns by the
// window's width. Without a bundle it leaves everything as it is.
void BusinessReportsScreen::rebuildReport() {
    if (!model_->bundle()) return;
    // The panel is a child of the report about to be cleared and would be deleted with it, so the
    // screen takes it back first.
    filters_->setParent(this);
    filters_->hide();
    // The report it replaces is deleted later, so its charts can hand over what they showed.
    const QPointer<QWidget> earlier(report_);
    clearLayout(reportHost_->layout());
    const int windowWidth = window()->width();
    // Kept so that resizeEvent can tell when the layout no longer fits: a window 1100 pixels wide
    // gets two columns, one of 1099 a single column.
    twoColumns_ = windowWidth >= kTwoColumnWidth;
    laidOut_ = true;
    // The side margins step with the window's width: 1200 gives 24 pixels, 1199 gives 16 and 599
    // gives 12.
    const int side = windowWidth >= 1200 ? 24 : windowWidth >= 600 ? 16 : 12;
    reportHost_->layout()->setContentsMargins(side, 12, side, 24);
    const ReportBundle& b = *model_->bundle();
    const QString& c = model_->bundleCurrency();
    const AppTheme theme = container_.read(appThemeProvider);
    auto* report = new QWidget(reportHost_);
    report->setObjectName(QStringLiteral("reportsContent"));
    using namespace report_cards;
    if (twoColumns_) {
        auto* row = new QHBoxLayout(report);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        QWidget* left = column(
            {heroSummary(theme, b, c, report), filters_, profit(theme, b, c, report)}, report);
        // The left column keeps its width and the right one takes the rest. At 1100 pixels,
        // margins of 16 on both sides and the gap of 14 leave at most 694 for the right, or 341
        // for each card of a pair.
        left->setFixedWidth(360);
        row->addWidget(left, 0, Qt::AlignTop);
        auto* right = new QWidget(report);
        auto* rows = new QVBoxLayout(right);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(12);
        // Each pair shares a line at equal widths, aligned to the top so that the shorter card is
        // not stretched. The single column below lists the same cards, so a card added here
        // belongs there too.
        const std::pair<QWidget*, QWidget*> pairs[] = {
            {topProducts(theme, b, c, right), worstProducts(theme, b, c, right)},
            {monthlyTrends(theme, b, c, right), peakHours(theme, b, c, right)},
            {categoryPerformance(theme, b, c, right), staffPerformance(theme, b, c, right)},
            {productProfitability(theme, b, c, right), paymentMethods(theme, b, c, right)},
            {inventoryMovement(theme, b, right), lowStock(theme, b, right)},
        };
        for (const auto& [a, z] : pairs) {
            auto* line = new QHBoxLayout();
            line->setSpacing(12);
            line->addWidget(a, 1, Qt::AlignTop);
            line->addWidget(z, 1, Qt::AlignTop);
            rows->addLayout(line);
        }
        rows->addStretch(1);
        row->addWidget(right, 1);
    } else {
        auto* list = new QVBoxLayout(report);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(12);
        for (QWidget* w :
             {heroSummary(theme, b, c, report), filters_, profit(theme, b, c, report),
              topProducts(theme, b, c, report), worstProducts(theme, b, c, report),
              monthlyTrends(theme, b, c, report), peakHours(theme, b, c, report),
              categoryPerformance(theme, b, c, report), staffPerformance(theme, b, c, report),
              productProfitability(theme, b, c, report), inventoryMovement(theme, b, report),
              lowStock(theme, b, report), paymentMethods(theme, b, c, report)}) {
            // The cards already have this parent; it is the filter panel that moves over from the
            // screen.
            w->setParent(report);
            list->addWidget(w);
        }
        list->addStretch(1);
    }
    // Hidden above and by its change of parent, the panel would stay invisible in either layout
    // without this.
    filters_->show();
    reportHost_->layout()->addWidget(report);
    report_ = report;
    // The earlier report is only marked for deletion, so its charts can still be read here. On the
    // first build the pointer is null.
    animateReportChartsFrom(earlier, report);
}

// Rebuilds only when the width crosses the two-column limit, not on each resize step. Before the
// first build twoColumns_ describes no layout, and during a load the cards are left until it ends.
void BusinessReportsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!laidOut_ || !model_->bundle() || model_->isLoading()) return;
    if ((window()->width() >= kTwoColumnWidth) != twoColumns_) rebuildReport();
}

// Warns instead of exporting when there is no business, no bundle or a bundle without sales. Both
// exporters dereference the model's bundle and rely on this check.
void BusinessReportsScreen::exportReport(ExportFormat format) {
    const std::optional<BusinessEntity> business = container_.read(effectiveBusinessProvider);
    if (!business || !model_->bundle() || model_->bundle()->salesCount == 0) {
        AppSnackBar::warning(this, container_, textsFor(this).noReportDataToExport());
        return;
    }
    if (format == ExportFormat::pdf) {
        exportPdf(business->name, business->currency);
    } else {
        exportCsv(business->name, business->currency);
    }
}

void BusinessReportsScreen::exportCsv(const QString&, const QString& currency) {
    const AppLocalizations& t = textsFor(this);
    // A copy goes into the callback, so a load that replaces the model's bundle cannot change what
    // is written.
    const ReportBundle bundle = *model_->bundle();
    const AppLocalizations* texts = &t;
    exportCsvFile(
        this, container_,
        {[bundle, currency, texts] { return businessReportCsv(bundle, currency, *texts); },
         QStringLiteral("business_reports_"),
         t.businessReports() + QStringLiteral(" · ") + t.export_(),
         {}});
}

// Makes the PDF in memory, hands it to the share service and reports the outcome in a snack bar.
// Whether the screen is still mounted is asked again after each step, before it is used as the
// parent of a message.
void BusinessReportsScreen::exportPdf(const QString& businessName, const QString& currency) {
    const AppLocalizations& t = textsFor(this);
    try {
        const QByteArray bytes =
            businessReportPdf(*model_->bundle(), businessName, currency, t, clock_->now());
        if (!isMounted(this)) return;
        const QString saved =
            container_.read(printEnvironmentProvider)
                .share->shareFile(
                    this, bytes,
                    exportFileName(QStringLiteral("business_reports_"), clock_->now(), "pdf"),
                    QStringLiteral("application/pdf"),
                    t.businessReports() + QStringLiteral(" · ") + t.export_(),
                    sharePositionOrigin(this));
        // An empty path brings up no message; a path means the file was saved, and the user is
        // told where.
        if (!saved.isEmpty() && isMounted(this))
            AppSnackBar::success(this, container_, t.exportSavedTo(shownFilePath(saved)));
    } catch (const ServiceMissingError&) {
        if (isMounted(this))
            AppSnackBar::warning(this, container_, t.pdfSharingNotReadyStopAndRunAgain());
    } catch (...) {
        if (isMounted(this)) {
            AppSnackBar::error(this, container_,
                               t.couldNotExportPdf(userFacingErrorText(std::current_exception())));
        }
    }
}

// Has the shape of a DashboardDestinations factory. The empty account menu leaves the export
// button as the only trailing widget.
QWidget* createBusinessReportsScreen(ProviderContainer& container, QWidget* parent) {
    return new BusinessReportsScreen(container, {}, parent);
}
