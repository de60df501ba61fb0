/*
 * Exports the loaded sales under one metric as CSV or PDF. An empty list ends in a warning;
 * otherwise the sales move into shared storage and a callback that builds the content goes to the
 * shared export helper, together with a file name prefix and this report's own failure notices.
 */
#include "features/sales/presentation/exports/tax_service_exports.h"

#include <memory>

#include "features/sales/domain/exports/tax_service_export_csv.h"
#include "features/sales/presentation/exports/tax_service_export_pdf.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/export_share.h"
#include "shared/ui_support.h"

namespace {

// This report's sharing-not-ready warnings are translated, unlike the other exports'.
ExportFailureNotices localizedNotices(const AppLocalizations& t, bool csv) {
    // Starts from the format's standard notices and replaces only serviceMissing, so the other
    // messages stay as they are.
    ExportFailureNotices notices =
        csv ? ExportFailureNotices::csv(t) : ExportFailureNotices::pdf(t);
    notices.serviceMissing =
        csv ? t.fileSharingNotReadyStopAndRunAgain() : t.pdfSharingNotReadyStopAndRunAgain();
    return notices;
}

}  // namespace

QFuture<void> exportTaxService(QWidget* screen, ProviderContainer& container,
                               SalesExportFormat format, const BusinessEntity& business,
                               TaxServiceMetric metric, std::vector<SaleEntity> sales) {
    const AppLocalizations& t = textsFor(screen);
    if (sales.empty()) {
        AppSnackBar::warning(screen, container, t.noRowsToExportForSelectedFilters());
        return QtFuture::makeReadyFuture();
    }
    // The callbacks share this one list, which stays alive after this function returns.
    auto listed = std::make_shared<const std::vector<SaleEntity>>(std::move(sales));
    if (format == SalesExportFormat::csv) {
        // The CSV callback captures these strings by value, so it needs no access to the texts
        // later. It also copies business, although the parameter is a reference.
        const QString label = taxServiceMetricLabel(metric, t), yes = t.yes(), no = t.no();
        return exportCsvFile(
            screen, container,
            {[listed, business, metric, label, yes, no] {
                 return taxServiceExportCsv(business.currency, metric, label, *listed, yes, no);
             },
             QStringLiteral("tax_service_export_"), QStringLiteral("Tax & service export"),
             [](const AppLocalizations& t) { return localizedNotices(t, true); }});
    }
    // The PDF builder looks up many texts, so the callback keeps a pointer to them; they must
    // still exist when it runs.
    const AppLocalizations* texts = &t;
    return exportPdfFile(screen, container,
                         {[listed, business, metric, texts](const QDateTime& generatedAt) {
                              return taxServiceExportPdf(business, metric, *listed, generatedAt,
                                                         *texts);
                          },
                          QStringLiteral("tax_service_export_"),
                          [](const AppLocalizations& t) { return localizedNotices(t, false); }});
}
