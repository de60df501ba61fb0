#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "core/printing/printer_errors.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/printer_settings_provider.h"
#include "core/storage/preferences_store.h"
#include "printer_fakes.h"
#include "shared/app_snack_overlay.h"
#include "shared/print_orchestration.h"
#include "support/temp_dir.h"
#include "support/ui/fake_share_service.h"
#include "ui/receipt_templates/receipt_pdf_document.h"
#include "ui/theme/apply_app_theme.h"

struct FakePrintService : ReceiptPrintService {
    struct DirectJob {
        InstalledPrinter printer;
        QString jobName;
        QSizeF pageSize;
    };
    QList<DirectJob> direct;
    QList<QSizeF> dialogs;
    // The PDF of every document printed, directly or through the dialog, in order.
    QList<QByteArray> pdfs;
    bool accepts = true;
    bool listable = true;
    QList<InstalledPrinter> printers;
    std::function<void()> fail;  // throws when set

    bool canListPrinters() override { return listable; }
    QList<InstalledPrinter> listPrinters() override { return printers; }
    bool printDirect(const InstalledPrinter& p, const QString& job,
                     const ReceiptDocument& d) override {
        if (fail) fail();
        direct.append({p, job, d.pageSize()});
        pdfs.append(d.toPdf());
        return accepts;
    }
    void printWithDialog(QWidget*, const QString&, const ReceiptDocument& d) override {
        if (fail) fail();
        dialogs.append(d.pageSize());
        pdfs.append(d.toPdf());
    }
};

// A shown window, a preferences file in a temporary folder and fakes for every device, which
// `container` gives as its print environment.
class PrintEnvFixture : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppTheme(AppTheme::light());
        prefs = std::make_shared<PreferencesStore>(tmp.file("preferences.json"));
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void save(const PrinterSettings& s) { writePrinterSettings(*prefs, s); }

    // The message of the notice on screen, "" when none.
    QString notice() {
        QString out;
        for (AppSnackNotice* n : window.findChildren<AppSnackNotice*>())
            if (n->isVisible()) out = n->message();
        return out;
    }
    QColor noticeColor() {
        for (AppSnackNotice* n : window.findChildren<AppSnackNotice*>())
            if (n->isVisible()) return n->background();
        return {};
    }
    static QColor colorOf(AppSnackKind kind) {
        return appSnackLook(kind, AppTheme::light()).background;
    }

    TempDir tmp;
    std::shared_ptr<PreferencesStore> prefs;
    TestClock clock;
    FakeBluetooth bluetooth{clock};
    FakeUsbService usb;
    PrinterTransports transports{&bluetooth, &usb, &clock, {}};
    ReceiptAssetLocator assets{{}, {}};
    FakePrintService printService;
    FakeShareService share;
    // The store made in SetUp, as it is when the container first reads it.
    ProviderOverride prefsOverride() {
        return preferencesStoreProvider.overrideWith([this](Ref&) { return prefs; });
    }
    // The fakes as the print environment of the screens and routines under test.
    ProviderOverride printOverride() {
        return printEnvironmentProvider.overrideWithValue(
            {&printService, &transports, &assets, &share});
    }
    ProviderContainer container{{printOverride(), prefsOverride()}};
    QWidget window;
};
