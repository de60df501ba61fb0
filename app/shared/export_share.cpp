/*
 * Takes an export from its request to the share service and reports the outcome on the screen that
 * asked. The CSV path runs through on the calling thread and returns a finished future. The PDF
 * path composes there too, renders on a worker, and shares from a callback once the rendering has
 * finished, which then finishes the returned future. Both hold the screen in a QPointer and test
 * it again before they share or show a notice, because it can close in between.
 */
#include "shared/export_share.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressDialog>
#include <QPromise>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/csv/export_stamp.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/printing/printer_errors.h"
#include "core/providers/clock_provider.h"
#include "core/services/share_service.h"
#include "core/utils/when_finished.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/localized_error_text.h"
#include "shared/print_orchestration.h"
#include "shared/share_position_origin.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The null test must come first: the QPointer is empty once the widget is destroyed, and isMounted
// gets only a living one.
bool shown(const QPointer<QWidget>& screen) { return screen && isMounted(screen); }

// The notices are made when a failure is reported, in the texts of the screen at that time. A
// request without its own maker gets the fallback, the csv or pdf set.
ExportFailureNotices noticesFor(
    QWidget* screen, const std::function<ExportFailureNotices(const AppLocalizations&)>& make,
    ExportFailureNotices (*fallback)(const AppLocalizations&)) {
    const AppLocalizations& t = textsFor(screen);
    return make ? make(t) : fallback(t);
}

// A file saved where the person chose: said, with the place, so they know it worked.
void confirmSaved(QWidget* screen, const AppTheme& theme, const QString& path) {
    // An empty path means there is no saved place to name, so nothing is said. The screen is
    // tested again because it may have closed during the share step.
    if (path.isEmpty() || !shown(screen)) return;
    AppSnackBar::success(screen, theme, textsFor(screen).exportSavedTo(shownFilePath(path)));
}

void notifyFailure(QWidget* screen, const AppTheme& theme, const ExportFailureNotices& notices,
                   std::exception_ptr error) {
    // Rethrowing lets the catch clauses sort the error by type; the last one takes whatever the
    // first two did not. A platform error without a message shows its code instead.
    try {
        std::rethrow_exception(error);
    } catch (const ServiceMissingError&) {
        AppSnackBar::warning(screen, theme, notices.serviceMissing);
    } catch (const PlatformServiceError& e) {
        AppSnackBar::error(screen, theme,
                           notices.platformError(e.platformMessage().value_or(e.code())));
    } catch (...) {
        AppSnackBar::error(screen, theme, notices.otherError(userFacingErrorText(error)));
    }
}

// After `after`, a rendering still running shows its pages in a dialog over the screen's
// window, whose Cancel stops it; the dialog goes when the rendering ends.
void showRenderProgress(const QPointer<QWidget>& view, QFuture<QByteArray> rendering,
                        std::chrono::milliseconds after) {
    if (!shown(view)) return;
    // The watcher belongs to the window, so it goes with it, and the pending timer that has it as
    // context then never fires.
    auto* watcher = new QFutureWatcher<QByteArray>(view->window());
    QTimer::singleShot(after, watcher, [watcher, view, rendering]() mutable {
        // Tested when the delay is over: a rendering that ends within the default 500 ms never
        // opens a dialog.
        if (rendering.isFinished() || !shown(view)) return;
        const AppLocalizations& t = textsFor(view);
        auto* dialog = new QProgressDialog(t.exportPdf(), t.cancel(), 0, 0, view->window());
        dialog->setObjectName(QStringLiteral("pdfRenderProgress"));
        dialog->setWindowModality(Qt::WindowModal);
        // By default the dialog resets and hides itself at its maximum value. With both switched
        // off it stays after the last page is counted, until the watcher reports the end.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        // The wait was already done by the timer, so the dialog adds none of its own.
        dialog->setMinimumDuration(0);
        QObject::connect(dialog, &QProgressDialog::canceled, watcher,
                         [rendering]() mutable { rendering.cancel(); });
        QObject::connect(watcher, &QFutureWatcherBase::progressRangeChanged, dialog,
                         &QProgressDialog::setRange);
        QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, dialog,
                         &QProgressDialog::setValue);
        // A cancelled future also reports finished, so this removes the dialog after a cancel as
        // well.
        QObject::connect(watcher, &QFutureWatcherBase::finished, dialog, &QObject::deleteLater);
        dialog->show();
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    // Set after the connection to finished, so that the signal cannot come before someone listens.
    watcher->setFuture(rendering);
}

}  // namespace

ExportFailureNotices ExportFailureNotices::csv(const AppLocalizations& t) {
    // The functions hold `t` by reference, so the notices must be used while those texts live;
    // noticesFor makes them just before they are shown.
    return {QStringLiteral("File sharing is not ready. Fully stop the app and run again."),
            [&t](const QString& m) { return t.couldNotExportCsv(m); },
            [&t](const QString& m) { return t.couldNotExportCsv(m); }};
}

ExportFailureNotices ExportFailureNotices::pdf(const AppLocalizations& t) {
    return {QStringLiteral("PDF sharing is not ready. Fully stop the app and run again."),
            [&t](const QString& m) { return t.couldNotExportPdf(m); },
            [&t](const QString& m) { return t.couldNotExportPdf(m); }};
}

QFuture<void> exportCsvFile(QWidget* screen, ProviderContainer& container,
                            CsvExportRequest request) {
    QPointer<QWidget> view(screen);
    try {
        const std::shared_ptr<Clock> clock = container.read(clockProvider);
        ShareService* share = container.read(printEnvironmentProvider).share;
        const CsvDocument document = request.compose();
        // compose may run code that closes the screen, so the test follows it and reads `view`,
        // not the raw `screen`.
        if (!shown(view)) return QtFuture::makeReadyFuture();
        const QByteArray bytes = document.toUtf8();
        const QString name =
            exportFileName(request.filePrefix, clock->now(), QStringLiteral("csv"));
        // The returned path is what confirmSaved shows; an empty one leaves the share without a
        // notice.
        const QString saved = share->shareFile(view, bytes, name, QStringLiteral("text/csv"),
                                               request.subject, sharePositionOrigin(view));
        confirmSaved(view, container.read(appThemeProvider), saved);
    } catch (...) {
        if (shown(view))
            notifyFailure(view, container.read(appThemeProvider),
                          noticesFor(view, request.notices, &ExportFailureNotices::csv),
                          std::current_exception());
    }
    return QtFuture::makeReadyFuture();
}

QFuture<void> exportPdfFile(QWidget* screen, ProviderContainer& container,
                            PdfExportRequest request) {
    QPointer<QWidget> view(screen);
    // A QPromise can only be moved, so it is shared between the callback and the catch block
    // below, whichever has to finish it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // Read now: the container may be gone when the rendering is done.
    const auto fail = [view, theme = container.read(appThemeProvider),
                       notices = request.notices](std::exception_ptr error) {
        // Used for failures before the rendering starts and for those of the share step; a closed
        // screen gets no notice.
        if (shown(view))
            notifyFailure(view, theme, noticesFor(view, notices, &ExportFailureNotices::pdf),
                          error);
    };
    try {
        // Read before the rendering, as the callback must not go back to the container for them.
        const std::shared_ptr<Clock> clock = container.read(clockProvider);
        ShareService* share = container.read(printEnvironmentProvider).share;
        PdfExportDocument document = request.compose(clock->now());
        // Copied out before the document is moved into the worker; the share step needs it as the
        // subject.
        const QString title = document.title;
        QFuture<QByteArray> rendering =
            QtConcurrent::run([document = std::move(document)](QPromise<QByteArray>& progress) {
                const std::optional<QByteArray> bytes =
                    renderPdfExport(document, [&progress](qsizetype done, qsizetype pages) {
                        progress.setProgressRange(0, int(pages));
                        progress.setProgressValue(int(done));
                        // Turns a cancel from the dialog into a false return, which tells the
                        // renderer to stop between its progress reports.
                        return !progress.isCanceled();
                    });
                // No bytes means no result is added, which the callback sees as a result count of
                // 0.
                if (bytes) progress.addResult(*bytes);
            });
        showRenderProgress(view, rendering, request.progressAfter);
        // The application, not the screen, waits: a closed screen must still finish `done`.
        whenFinished(rendering, QCoreApplication::instance(),
                     [view, promise, fail, title, clock, share, prefix = request.filePrefix,
                      theme = container.read(appThemeProvider)](QFuture<QByteArray> rendered) {
                         // Nothing may leave this block as an exception, or the promise below
                         // would stay unfinished and the caller would wait on.
                         try {
                             // A cancel is the user's own choice: nothing to share or say.
                             if (shown(view) && rendered.resultCount() > 0) {
                                 // Reached only with a result present, so result() returns at once
                                 // and does not block.
                                 const QByteArray bytes = rendered.result();
                                 const QString name =
                                     exportFileName(prefix, clock->now(), QStringLiteral("pdf"));
                                 const QString saved = share->shareFile(
                                     view, bytes, name, QStringLiteral("application/pdf"), title,
                                     sharePositionOrigin(view));
                                 confirmSaved(view, theme, saved);
                             }
                         } catch (...) {
                             fail(std::current_exception());
                         }
                         promise->finish();
                     });
    } catch (...) {
        fail(std::current_exception());
        // Here a step before the callback has failed, so the future is finished on the spot, after
        // the notice.
        promise->finish();
    }
    return done;
}
