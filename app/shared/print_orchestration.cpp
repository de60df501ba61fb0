/*
 * Prints a receipt straight to the chosen printer, opens the print dialog for it, or shares it as
 * a PDF, and turns failures into notices. Each path reads the printer settings, has the logo read
 * aside, and goes on in a callback that builds the document or the printer bytes and hands them to
 * a service from PrintEnvironment. The callbacks may run after the caller's widget or container is
 * gone, so they hold copies, a QPointer to the widget and a theme read beforehand. Errors travel
 * as exception pointers and become text only at the notice.
 */
#include "shared/print_orchestration.h"

#include <QDebug>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include "core/assets/prepared_receipt_logos.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/printing/escpos_receipt_writer.h"
#include "core/printing/printer_errors.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/printer_settings_provider.h"
#include "core/utils/receipt_data.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/share_position_origin.h"
#include "ui/receipt_templates/receipt_pdf_document.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Rethrows to find the type behind the pointer. `error` must not be null here or in as(), since
// rethrowing a null exception pointer is undefined.
std::optional<PrinterFault> faultOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PrinterError& e) {
        return e.fault();
    } catch (...) {
        return std::nullopt;
    }
}

// A printer fault the app itself names, as a sentence in the user's language.
std::optional<QString> printerFaultText(const AppLocalizations& t, std::exception_ptr error) {
    const std::optional<PrinterFault> fault = faultOf(error);
    if (!fault) return std::nullopt;
    switch (*fault) {
        case PrinterFault::notSetUp:
            return t.printerNotSetUp();
        case PrinterFault::notAnInstalledUsbPrinter:
            return t.selectInstalledUsbPrinter();
        case PrinterFault::rejectedJob:
            return t.printerRejectedJob();
        case PrinterFault::refused:
            return t.printerRefusedConnection();
        case PrinterFault::timedOut:
            return t.printerTimedOut();
        case PrinterFault::unreachable:
            return t.printerUnreachable();
        case PrinterFault::droppedConnection:
            return t.printerDroppedConnection();
    }
    return std::nullopt;
}

QString shortError(const AppLocalizations& t, std::exception_ptr error) {
    // The app's own sentence for a printer fault wins over the general error text and is not
    // shortened.
    if (auto own = printerFaultText(t, error)) return *own;
    const QString text = userFacingErrorText(error);
    // Keeps a long message from flooding the notice: 320 characters become the first 300 and three
    // dots.
    return text.size() > 300 ? text.left(300) + QStringLiteral("...") : text;
}

// The error as an E, or nothing when it is of another type. Types derived from E match too, but
// the copy returned holds only their E part.
template <class E>
std::optional<E> as(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

ReceiptPageFormat rollFor(PrinterPaperSize paper) {
    return paper == PrinterPaperSize::mm58 ? ReceiptPageFormat::roll57()
                                           : ReceiptPageFormat::roll80();
}

// What the PDF receipt of this template is to draw as its logo, read aside, then `then(logo)`
// on the main thread; see withReceiptLogoPicture.
void withPdfLogo(const ReceiptData& receipt, ReceiptTemplate receiptTemplate,
                 const PrintEnvironment& env,
                 std::function<void(QFuture<ReceiptLogoPicture>)> then) {
    // The tag carries the template because the reader's result depends on it as well as on the
    // file; a template with the value 2 gives "pdf/2".
    withReceiptLogoPicture(
        receiptPdfLogoFile(receipt.business.logo, receiptTemplate, *env.assets),
        QStringLiteral("pdf/") + QString::number(int(receiptTemplate)),
        [receiptTemplate](const QString& file) {
            return readReceiptPdfLogo(file, receiptTemplate);
        },
        std::move(then));
}

// The thermal receipt's logo for this paper, read aside, then `then(logo)` on the main thread.
void withEscPosLogo(const ReceiptData& receipt, const PrinterSettings& settings,
                    const PrintEnvironment& env,
                    std::function<void(QFuture<ReceiptLogoPicture>)> then) {
    // Copied out so that the reader, which runs aside, does not refer to settings that may be gone
    // by then.
    const PrinterPaperSize paper = settings.paperSize;
    withReceiptLogoPicture(
        escPosLogoFile(receipt.business.logo, settings.receiptTemplate, *env.assets),
        QStringLiteral("escpos/") + QString::number(escPosLogoBox(paper).width()),
        [paper](const QString& file) { return readEscPosLogo(file, paper); }, std::move(then));
}

// Reports failure by throwing and success by returning; the caller turns either into the one call
// of its `finish`.
void printReceiptToSystemUsbPrinter(const ReceiptData& receipt, const PrinterSettings& settings,
                                    const PrintEnvironment& env, const ReceiptLogoPicture& logo) {
    const std::optional<QString> url = systemUsbPrinterUrl(settings.usbDeviceId);
    // No address in the stored id and a blank one are treated alike, as a printer not set up.
    if (!url || url->trimmed().isEmpty())
        throw PrinterConfigurationError(QStringLiteral("USB printer is not selected."),
                                        PrinterFault::notSetUp);
    const ReceiptDocument document = buildReceiptDocumentWithLogo(
        receipt, logo, settings.receiptTemplate, rollFor(settings.paperSize));
    InstalledPrinter printer;
    printer.url = *url;
    // Without a stored name the address serves as the name.
    printer.name = settings.usbDeviceName.value_or(*url);
    printer.isDefault = false;
    printer.isAvailable = true;
    // A refusal comes back as false rather than as an exception, so it is turned into one here to
    // reach the user like the other failures.
    if (!env.printService->printDirect(printer, receipt.business.name + QStringLiteral(" receipt"),
                                       document))
        throw PrinterConfigurationError(
            QStringLiteral("The selected printer rejected the print job."),
            PrinterFault::rejectedJob);
}

void notifySelectedPrinterOutcome(QWidget* context, const AppTheme& theme,
                                  std::exception_ptr error) {
    // The view may have been closed while the printer worked; the outcome is then dropped without
    // a notice.
    if (!context) return;
    const AppLocalizations& t = receiptTexts(context);
    // Tested before the as() calls, which need an error to rethrow.
    if (!error) return AppSnackBar::success(context, theme, t.receiptSentToPrinter());
    if (as<ServiceMissingError>(error))
        return AppSnackBar::warning(context, theme, t.printerPluginNotReady());
    if (const auto p = as<PlatformServiceError>(error)) {
        qDebug().noquote() << "Print failed:" << p->code()
                           << p->platformMessage().value_or(QString());
        return AppSnackBar::error(
            context, theme,
            t.printFailedWithCode(p->code(), p->platformMessage().value_or(t.noErrorMessage())));
    }
    qDebug().noquote() << "Print failed:" << errorDisplayText(error);
    AppSnackBar::error(context, theme, t.printFailed(shortError(t, error)));
}

}  // namespace

PrintEnvironment desktopPrintEnvironment() {
    // Static, because the environment returned holds plain pointers to these objects; copies of it
    // kept in callbacks stay valid after the function and the container are gone.
    static QtReceiptPrintService printService;
    static const ReceiptAssetLocator assets = ReceiptAssetLocator::standard();
    static DesktopShareService share;
    return {&printService, &PrinterTransports::standard(), &assets, &share};
}

const Provider<PrintEnvironment> printEnvironmentProvider(
    QStringLiteral("printEnvironmentProvider"), [](Ref&) { return desktopPrintEnvironment(); });

const AppLocalizations& receiptTexts(const QObject* context) {
    if (const AppLocalizations* t = AppLocalizations::of(context)) return *t;
    // Built once, on the first call that finds no localizations for its context, and kept so that
    // the reference returned stays valid.
    static const std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QLocale("en"));
    return *english;
}

// The future yields one result, true when the job was sent and false when anything failed; errors
// caught here reach the user as a notice, not the caller as an exception. `given`, when present,
// replaces the stored settings for this job.
QFuture<ReceiptPrintResult> printReceiptWithSelectedPrinterOrNotify(
    QWidget* context, ProviderContainer& container, const ReceiptData& receipt,
    const std::optional<PrinterSettings>& given) {
    // Shared, since a QPromise can only be moved while the std::function callbacks that carry it
    // must be copyable.
    auto promise = std::make_shared<QPromise<ReceiptPrintResult>>();
    QFuture<ReceiptPrintResult> future = promise->future();
    promise->start();
    QPointer<QWidget> view(context);
    // The printer may answer after the container is gone: the notice's theme is read now.
    auto finish = [promise, view,
                   theme = container.read(appThemeProvider)](std::exception_ptr error) {
        notifySelectedPrinterOutcome(view.data(), theme, error);
        // Added even when the view is gone and no notice was shown, so whoever waits on the future
        // still gets an answer.
        promise->addResult(ReceiptPrintResult{error == nullptr});
        promise->finish();
    };

    const PrintEnvironment env = container.read(printEnvironmentProvider);
    try {
        const PrinterSettings settings =
            given ? *given : readPrinterSettings(*container.read(preferencesStoreProvider));
        if (settings.connectionType == PrinterConnectionType::usb) {
            // Checked before the logo is read, so a wrong choice of printer is reported without
            // that work.
            if (!isSystemUsbPrinterId(settings.usbDeviceId))
                throw PrinterConfigurationError(
                    QStringLiteral("Select an installed USB printer for this device."),
                    PrinterFault::notAnInstalledUsbPrinter);
            withPdfLogo(receipt, settings.receiptTemplate, env,
                        [receipt, settings, env, finish](QFuture<ReceiptLogoPicture> logo) {
                            // The callback needs its own try: when it runs later, the outer one
                            // has already been left. It also covers result(), which rethrows a
                            // failure of the logo's read.
                            try {
                                printReceiptToSystemUsbPrinter(receipt, settings, env,
                                                               logo.result());
                                finish(nullptr);
                            } catch (...) {
                                finish(std::current_exception());
                            }
                        });
        } else {
            withEscPosLogo(
                receipt, settings, env,
                [receipt, settings, env, finish](QFuture<ReceiptLogoPicture> logo) {
                    try {
                        const QByteArray bytes = buildReceiptEscPosBytesWithLogo(
                            receipt, logo.result(), settings.paperSize, settings.receiptTemplate);
                        // Handing over `finish` leaves the future open until the printer's outcome
                        // is known; returning from this call does not yet mean success.
                        sendEscPosToSelectedPrinter(bytes, settings, *env.transports, finish);
                    } catch (...) {
                        finish(std::current_exception());
                    }
                });
        }
    } catch (...) {
        // Covers what fails before a callback takes over, such as reading the settings or the
        // check of the USB printer.
        finish(std::current_exception());
    }
    return future;
}

namespace {

// The failures of the print dialog as notices.
void notifyPdfPrintFailure(QWidget* view, const AppTheme& theme, std::exception_ptr error) {
    const AppLocalizations& t = receiptTexts(view);
    // The same order of cases as for direct printing, but the notice shows the platform's message
    // and falls back to the code only when there is none.
    if (as<ServiceMissingError>(error))
        AppSnackBar::warning(view, theme, t.printingNotReady());
    else if (const auto p = as<PlatformServiceError>(error))
        AppSnackBar::error(view, theme, t.couldNotPrint(p->platformMessage().value_or(p->code())));
    else
        AppSnackBar::error(view, theme, t.printFailed(shortError(t, error)));
}

// The failures of sharing as notices.
void notifyShareFailure(QWidget* view, const AppTheme& theme, std::exception_ptr error) {
    const AppLocalizations& t = receiptTexts(view);
    // A missing service has its own warning; a platform error shows its message or else its code,
    // and the rest goes through shortError().
    if (as<ServiceMissingError>(error))
        AppSnackBar::warning(view, theme, t.pdfSharingNotReadyStopAndRunAgain());
    else if (const auto p = as<PlatformServiceError>(error))
        AppSnackBar::error(view, theme,
                           t.unexpectedError(p->platformMessage().value_or(p->code())));
    else
        AppSnackBar::error(view, theme, t.unexpectedError(shortError(t, error)));
}

// Runs `work(logo)` once the PDF logo of `receipt` is read and finishes the returned future
// after it; a failure, the logo's read included, goes to `notify` while the view lives.
QFuture<void> withPdfReceipt(QWidget* context, ProviderContainer& container,
                             const ReceiptData& receipt, ReceiptTemplate receiptTemplate,
                             const PrintEnvironment& env,
                             void (*notify)(QWidget*, const AppTheme&, std::exception_ptr),
                             std::function<void(const ReceiptLogoPicture&)> work) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QPointer<QWidget> view(context);
    // The logo may be read after the container is gone: the notice's theme is read now.
    withPdfLogo(receipt, receiptTemplate, env,
                [promise, view, theme = container.read(appThemeProvider), notify,
                 work](QFuture<ReceiptLogoPicture> logo) {
                    try {
                        work(logo.result());
                    } catch (...) {
                        // The failure ends here: the future finishes normally either way, so a
                        // caller cannot tell from it whether the work succeeded.
                        if (view) notify(view, theme, std::current_exception());
                    }
                    // Outside the try, so it runs after success and failure alike; left out on one
                    // path, it would keep the caller waiting.
                    promise->finish();
                });
    return future;
}

}  // namespace

QFuture<void> printReceiptPdfOrNotify(QWidget* context, ProviderContainer& container,
                                      const ReceiptData& receipt) {
    QPointer<QWidget> view(context);
    const PrintEnvironment env = container.read(printEnvironmentProvider);
    try {
        const PrinterSettings settings =
            readPrinterSettings(*container.read(preferencesStoreProvider));
        // From here on failures inside the callback are handled by withPdfReceipt(); the catch
        // below is for those raised before it returns, such as unreadable settings.
        return withPdfReceipt(
            context, container, receipt, settings.receiptTemplate, env, notifyPdfPrintFailure,
            [view, receipt, settings, env](const ReceiptLogoPicture& logo) {
                const ReceiptDocument document = buildReceiptDocumentWithLogo(
                    receipt, logo, settings.receiptTemplate, rollFor(settings.paperSize));
                // The view may have closed while the logo was read. No dialog opens then, and the
                // future still finishes.
                if (!view) return;
                env.printService->printWithDialog(view, QStringLiteral("Document"), document);
            });
    } catch (...) {
        if (view)
            notifyPdfPrintFailure(view, container.read(appThemeProvider), std::current_exception());
    }
    // Reached only after a failure that was already reported, so the caller gets a finished future
    // instead of one that never ends.
    return QtFuture::makeReadyFuture();
}

QFuture<void> shareReceiptPdfOrNotify(QWidget* context, ProviderContainer& container,
                                      const QString& fileName, const ReceiptData& receipt,
                                      const QString& subject) {
    QPointer<QWidget> view(context);
    const PrintEnvironment env = container.read(printEnvironmentProvider);
    try {
        const PrinterSettings settings =
            readPrinterSettings(*container.read(preferencesStoreProvider));
        return withPdfReceipt(
            context, container, receipt, settings.receiptTemplate, env, notifyShareFailure,
            [view, receipt, settings, env, fileName, subject](const ReceiptLogoPicture& logo) {
                // A shared PDF is laid out on the 80 mm roll whatever paper the printer uses; of
                // the settings only the template matters here.
                const QByteArray pdf =
                    buildReceiptDocumentWithLogo(receipt, logo, settings.receiptTemplate,
                                                 ReceiptPageFormat::roll80())
                        .toPdf(subject);
                // Needed before the share call, which uses the view as its owner and for the
                // position the share sheet opens from.
                if (!view) return;
                env.share->shareFile(view, pdf, fileName, QStringLiteral("application/pdf"),
                                     subject, sharePositionOrigin(view));
            });
    } catch (...) {
        if (view)
            notifyShareFailure(view, container.read(appThemeProvider), std::current_exception());
    }
    // As with the print dialog, the failure has been shown by now and the future only says that
    // the attempt is over.
    return QtFuture::makeReadyFuture();
}
