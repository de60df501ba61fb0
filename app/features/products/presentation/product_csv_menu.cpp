/*
 * Runs the products list's spreadsheet and PDF actions and tells the user how they ended. The
 * exports turn away an empty list, then hand the shared export functions a callback that builds
 * the content. An import goes from the file chooser to a read on a worker thread, then to
 * ProductCsvImport, and a coroutine reports the result. The screen can close while an import is
 * under way, so it is held in a QPointer and checked before each import notice. One activity
 * object, read from the container, both blocks a second import and disables the menu entry.
 */
#include "features/products/presentation/product_csv_menu.h"

#include <QAction>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <memory>

#include "core/async/future_of.h"
#include "core/async/run_aside.h"
#include "core/async/task.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/printing/printer_errors.h"
#include "core/providers/clock_provider.h"
#include "core/services/file_chooser.h"
#include "core/state/provider_container.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/products/domain/csv/product_csv_file.h"
#include "features/products/presentation/product_stock_pdf.h"
#include "features/products/providers/product_csv_import_activity_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/export_share.h"
#include "shared/screen_awaits.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The null test comes first, so isMounted is not called for a screen that has been destroyed.
bool shown(const QPointer<QWidget>& screen) { return screen && isMounted(screen); }

// Returns true when the list was empty and the warning has been shown; the caller then has nothing
// left to do and returns a finished future.
bool warnWhenEmpty(QWidget* screen, ProviderContainer& container,
                   const std::vector<ProductEntity>& exportList) {
    if (!exportList.empty()) return false;
    AppSnackBar::warning(screen, container, textsFor(screen).noProductsToExport());
    return true;
}

// The chosen file, read on a worker thread: a large file on a slow disk or share must not
// hold the window.
QFuture<QByteArray> readChosenFile(const QString& path) {
    // The path is captured by value because the read may run after this function has returned.
    return runAside(*QThreadPool::globalInstance(), [path] { return readProductCsvFile(path); });
}

// Each outcome except imported returns its own notice from inside the switch; only imported breaks
// out and reaches the success notice with the counts. A new outcome without a case would also fall
// through to that success notice.
void notifyImported(QWidget* screen, const AppTheme& theme, const ProductCsvImportResult& result) {
    const AppLocalizations& t = textsFor(screen);
    switch (result.outcome) {
        case ProductCsvImportOutcome::emptyFile:
            return AppSnackBar::warning(screen, theme, t.csvFileEmpty());
        case ProductCsvImportOutcome::missingNameOrPrice:
            return AppSnackBar::error(screen, theme, t.csvRequiresNameAndPrice());
        case ProductCsvImportOutcome::unclosedQuote:
            return AppSnackBar::error(screen, theme, t.csvQuoteNotClosed(result.quoteLine));
        case ProductCsvImportOutcome::fileTooLarge:
            // The byte limit is shown in units of 1024 * 1024 bytes, and the integer division
            // drops any remainder, so a limit that is not a whole multiple would be shown too low.
            return AppSnackBar::error(screen, theme,
                                      t.csvFileTooLarge(kMaxProductCsvFileBytes / (1024 * 1024)));
        case ProductCsvImportOutcome::stopped:
            // An import that broke off reports both how much was written and why it stopped.
            return AppSnackBar::error(
                screen, theme,
                t.csvImportStopped(result.written(), userFacingErrorText(result.failure)));
        case ProductCsvImportOutcome::imported:
            break;
    }
    const ProductCsvImportSummary& c = result.counts;
    // The text takes the skipped count before the updated one; swapping them would compile and
    // show wrong numbers.
    AppSnackBar::success(screen, theme, t.importCompleted(c.created, c.skipped, c.updated));
}

// Tells the screen, when it is still shown, how the import ended. The application waits, not
// the screen: the rows go on being written after it closes.
Task<void> reportImport(QPointer<QWidget> view, AppTheme theme,
                        QFuture<ProductCsvImportResult> importing,
                        std::function<void()> onImported) {
    try {
        const BeyondScreen app = BeyondScreen::application();
        // A failed import throws here and goes to the catch below. The parameters are taken by
        // value so that they live in the coroutine and are still valid when it resumes.
        const ProductCsvImportResult result = co_await awaitBeyondScreen(importing, app);
        // The screen may have closed during the wait, so it is checked only now. Without it both
        // the notice and the refresh are dropped.
        if (shown(view)) {
            notifyImported(view, theme, result);
            if (result.outcome == ProductCsvImportOutcome::imported && onImported) onImported();
        }
    } catch (...) {
        // The failure ends here, as a notice or silently if the screen is gone, and is not passed
        // on to whoever holds the future.
        if (shown(view))
            AppSnackBar::error(
                view, theme,
                textsFor(view).couldNotImportCsv(userFacingErrorText(std::current_exception())));
    }
}

}  // namespace

QFuture<void> exportProductStockCsv(QWidget* screen, ProviderContainer& container,
                                    const std::vector<ProductEntity>& exportList,
                                    const CategoryNames& categoryNames) {
    if (warnWhenEmpty(screen, container, exportList)) return QtFuture::makeReadyFuture();
    const AppLocalizations& t = textsFor(screen);
    return exportCsvFile(screen, container,
                         {[&] { return productStockCsv(exportList, categoryNames); },
                          QStringLiteral("products_export_"),
                          t.products() + QStringLiteral(" · ") + t.export_(),
                          {}});
}

QFuture<void> exportProductStockPdf(QWidget* screen, ProviderContainer& container,
                                    const std::vector<ProductEntity>& exportList,
                                    const CategoryNames& categoryNames,
                                    const QString& currencyCode) {
    if (warnWhenEmpty(screen, container, exportList)) return QtFuture::makeReadyFuture();
    // The screen pointer is a local parameter, so it is copied into the callback. The list, names
    // and currency are references to the caller's objects, which must still exist when the
    // callback runs.
    return exportPdfFile(screen, container,
                         {[&, screen](const QDateTime& generatedAt) {
                              return productStockPdf(exportList, categoryNames, currencyCode,
                                                     generatedAt, textsFor(screen));
                          },
                          QStringLiteral("product_stock_"),
                          {}});
}

QFuture<void> downloadProductCsvTemplate(QWidget* screen, ProviderContainer& container) {
    const AppLocalizations& t = textsFor(screen);
    return exportCsvFile(
        screen, container,
        {&productCsvTemplate, QStringLiteral("product_import_template_"),
         t.products() + QStringLiteral(" · CSV"), [](const AppLocalizations& t) {
             // The t used in here is the lambda's own parameter, which hides the outer one. The
             // first two messages are fixed English text; only the last is translated.
             return ExportFailureNotices{
                 QStringLiteral("File sharing is not ready. Fully stop the app and run again."),
                 [](const QString& m) {
                     return QStringLiteral("Could not download template: ") + m;
                 },
                 [&t](const QString& m) { return t.couldNotDownloadTemplate(m); }};
         }});
}

QFuture<void> importProductsFromCsv(QWidget* screen, ProviderContainer& container,
                                    FileChooser& chooser, const QString& businessId,
                                    std::vector<ProductEntity> existingProducts,
                                    ProductCsvImportServices services,
                                    std::function<void()> onImported) {
    // Checked before the chooser opens, so the user is not asked for a file that could not be
    // imported.
    if (services.activity->running()) return QtFuture::makeReadyFuture();
    // The screen may be closed while the chooser is open, so the notices below go through this
    // pointer and not through the raw one.
    QPointer<QWidget> view(screen);
    std::optional<QString> path;
    try {
        path = chooser.chooseFile(screen, {QStringLiteral("csv"), {"csv"}});
    } catch (const PlatformServiceError& e) {
        // The notice prefers the platform's own message and falls back to the error code when
        // there is none.
        if (shown(view))
            AppSnackBar::error(
                view, container,
                textsFor(view).couldNotPickCsv(e.platformMessage().value_or(e.code())));
        return QtFuture::makeReadyFuture();
    } catch (...) {
        if (shown(view))
            AppSnackBar::error(
                view, container,
                textsFor(view).couldNotImportCsv(userFacingErrorText(std::current_exception())));
        return QtFuture::makeReadyFuture();
    }
    // No path means that no file was chosen, which is not an error and shows no notice.
    if (!path) return QtFuture::makeReadyFuture();

    // The product list and the services are moved into the import, so nothing after this may read
    // them.
    QFuture<ProductCsvImportResult> importing = futureOf([&] {
        return ProductCsvImport::start(readChosenFile(*path), businessId,
                                       std::move(existingProducts), std::move(services));
    });
    // The theme is read now and handed over by value, so the report needs no container when the
    // import ends, perhaps long after this call.
    return reportImport(view, container.read(appThemeProvider), std::move(importing),
                        std::move(onImported))
        .future();
}

void disableWhileProductImportRuns(QAction* entry, ProviderContainer& container) {
    const std::shared_ptr<ProductCsvImportActivity> activity =
        container.read(productCsvImportActivityProvider);
    // The signal only tells of later changes, so an import already running when the menu is built
    // has to be picked up here.
    entry->setEnabled(!activity->running());
    // Giving the entry as the context object ends the connection when the entry is destroyed, so
    // the callback cannot touch a dead action.
    QObject::connect(activity.get(), &ProductCsvImportActivity::runningChanged, entry,
                     [entry](bool running) { entry->setEnabled(!running); });
}

// The values are matched to the fields by position, so their order must follow the struct. The
// activity comes from the same provider that disableWhileProductImportRuns reads, which keeps the
// menu entry and the running check in step.
ProductCsvImportServices productCsvImportServices(ProviderContainer& container) {
    return {container.read(productRepositoryProvider), container.read(categoryRepositoryProvider),
            container.read(clockProvider), container.read(productCsvImportActivityProvider)};
}
