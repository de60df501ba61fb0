/*
 * Routes the sales history's export to the CSV or PDF writer, each of which gives a shared export
 * helper a callback that builds the content. The check for an empty selection sits only in
 * exportSales, so a direct call to either writer skips it.
 */
#include "features/sales/presentation/exports/sales_exports.h"

#include <memory>

#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/export_share.h"
#include "shared/ui_support.h"

QFuture<void> exportSales(QWidget* screen, ProviderContainer& container, SalesExportFormat format,
                          SalesExportInput input) {
    // Expenses alone are enough to export; the warning needs both lists to be empty.
    if (input.sales.empty() && input.expenses.empty()) {
        AppSnackBar::warning(screen, container,
                             textsFor(screen).noSalesToExportForSelectedFilters());
        return QtFuture::makeReadyFuture();
    }
    return format == SalesExportFormat::pdf ? exportSalesPdf(screen, container, std::move(input))
                                            : exportSalesCsv(screen, container, std::move(input));
}

QFuture<void> exportSalesCsv(QWidget* screen, ProviderContainer& container,
                             SalesExportInput input) {
    const AppLocalizations& t = textsFor(screen);
    // The callback shares ownership of the input, so the data lives as long as any copy of the
    // callback does.
    auto in = std::make_shared<const SalesExportInput>(std::move(input));
    return exportCsvFile(screen, container,
                         {[in] {
                              return salesExportCsv(in->business.currency, in->sales, in->expenses,
                                                    in->staffNames);
                          },
                          QStringLiteral("sales_export_"),
                          t.sales() + QStringLiteral(" · ") + t.export_(),
                          {}});
}

QFuture<void> exportSalesPdf(QWidget* screen, ProviderContainer& container,
                             SalesExportInput input) {
    auto in = std::make_shared<const SalesExportInput>(std::move(input));
    // Only the address is captured, so the texts must still exist when the callback builds the
    // document.
    const AppLocalizations* t = &textsFor(screen);
    return exportPdfFile(
        screen, container,
        {[in, t](const QDateTime& generatedAt) { return salesExportPdf(*in, generatedAt, *t); },
         QStringLiteral("sales_export_"),
         {}});
}
