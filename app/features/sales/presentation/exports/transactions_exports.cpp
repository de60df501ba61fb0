/*
 * Exports the listed payment lines as CSV or PDF. An empty list ends in a warning and a finished
 * future; otherwise the lines move into shared storage, and the shared export helper receives a
 * callback that builds the content from them.
 */
#include "features/sales/presentation/exports/transactions_exports.h"

#include <memory>

#include "features/sales/domain/exports/transactions_export_csv.h"
#include "features/sales/presentation/exports/transactions_export_pdf.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/export_share.h"
#include "shared/ui_support.h"

QFuture<void> exportTransactions(QWidget* screen, ProviderContainer& container,
                                 SalesExportFormat format, const BusinessEntity& business,
                                 std::vector<PaymentTransactionLineEntity> lines) {
    const AppLocalizations& t = textsFor(screen);
    if (lines.empty()) {
        AppSnackBar::warning(screen, container, t.noTransactionsToExportForSelectedFilters());
        return QtFuture::makeReadyFuture();
    }
    // From here on the moved-from parameter must not be read; both branches use this shared copy.
    auto shown =
        std::make_shared<const std::vector<PaymentTransactionLineEntity>>(std::move(lines));
    if (format == SalesExportFormat::csv) {
        // Copied out now so that the CSV callback holds its own strings and does not depend on the
        // texts object.
        const QString yes = t.yes(), no = t.no();
        return exportCsvFile(screen, container,
                             {[shown, business, yes, no] {
                                  return transactionsExportCsv(business.currency, *shown, yes, no);
                              },
                              QStringLiteral("transactions_export_"),
                              t.transactions() + QStringLiteral(" · ") + t.export_(),
                              {}});
    }
    // The PDF callback keeps this pointer, so the texts must still exist when it runs.
    const AppLocalizations* texts = &t;
    return exportPdfFile(screen, container,
                         {[shown, business, texts](const QDateTime& generatedAt) {
                              return transactionsExportPdf(business, *shown, generatedAt, *texts);
                          },
                          QStringLiteral("transactions_export_"),
                          {}});
}
