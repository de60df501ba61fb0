/*
 * Drives the print and share routines from the call to the notice on screen. Settings are passed
 * in or saved first, the fakes record what reaches a printer, the print dialog or the share, and
 * the fixture's window shows the message. The routines answer with futures, so a test waits for
 * one to finish before it looks at the fakes. Faults are functions that the fakes call and that
 * throw. The large logo test sets each kind of print against the same receipt built directly, and
 * depends on its order: the first print reads the logo, the second finds it kept. The last tests
 * cover file names and the desktop's save dialog.
 */
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "core/printing/escpos_receipt_writer.h"
#include "l10n/app_localizations_scope.h"
#include "print_env_fixture.h"
#include "support/escpos_reader.h"
#include "support/sample_receipts.h"
#include "support/ui/picture_files.h"
#include "support/ui/poppler.h"

namespace {

using PrintOrchestration = PrintEnvFixture;

// Settings for a printer installed in the system. The device id is made by the same function the
// app uses, so the print goes to the installed printer "Receipt_80" and not to a raw USB device;
// without a name, that URL stands in for it.
PrinterSettings systemPrinter(std::optional<QString> name, PrinterPaperSize paper) {
    PrinterSettings s;
    s.connectionType = PrinterConnectionType::usb;
    s.usbDeviceId = systemUsbPrinterId("Receipt_80");
    s.usbDeviceName = name;
    s.paperSize = paper;
    return s;
}

// Waits before it asks for the result, because `result()` blocks the thread, and a print that
// still needs the event loop could then never end. A print that does not finish is reported and
// counts as not printed.
bool printed(QFuture<ReceiptPrintResult> f) {
    if (!finishes(f)) {
        ADD_FAILURE() << "the print never ended";
        return false;
    }
    return f.result().printed;
}

TEST_F(PrintOrchestration, InstalledPrinterGetsThePdfDirectly) {
    const ReceiptData r = sampleReceipt();
    EXPECT_TRUE(printed(printReceiptWithSelectedPrinterOrNotify(
        &window, container, r, systemPrinter(std::nullopt, PrinterPaperSize::mm58))));
    ASSERT_EQ(printService.direct.size(), 1);
    EXPECT_EQ(printService.direct[0].printer.url, "Receipt_80");
    EXPECT_EQ(printService.direct[0].printer.name, "Receipt_80");  // no name: the URL
    EXPECT_EQ(printService.direct[0].jobName, "Corner Shop receipt");
    // Paper of 58 mm is printed on a page 57 mm wide: 57 * 72 / 25.4 = 161.5748 points. The 80 mm
    // paper further down keeps its full width, 80 * 72 / 25.4 = 226.7717.
    EXPECT_DOUBLE_EQ(printService.direct[0].pageSize.width(), 161.5748031496063);
    // An installed printer must not touch the Bluetooth transport.
    EXPECT_TRUE(bluetooth.connects.isEmpty());
    EXPECT_EQ(notice(), "Receipt sent to printer");
    EXPECT_EQ(noticeColor(), colorOf(AppSnackKind::success));

    // Saved settings are read when none are given.
    save(systemPrinter(QString("Front desk"), PrinterPaperSize::mm80));
    EXPECT_TRUE(printed(printReceiptWithSelectedPrinterOrNotify(&window, container, r)));
    EXPECT_EQ(printService.direct[1].printer.name, "Front desk");
    EXPECT_DOUBLE_EQ(printService.direct[1].pageSize.width(), 226.7716535433071);
}

TEST_F(PrintOrchestration, SelectedPrinterFailuresBecomeNotices) {
    // One text just over the limit of 300 characters and one just at it: the first is cut to 300
    // and gets "...", the second is shown whole.
    const QString long301(301, 'x');
    const QString long300(300, 'y');
    struct Case {
        // Changes the settings or the fake for one case. It runs after both have been reset, so a
        // fault set here does not reach the next case.
        std::function<void(PrinterSettings&)> setup;
        QString notice;
        AppSnackKind kind;
    };
    // An error with a code shows it in brackets, and "No message" when it brings no text. A
    // missing plugin is the one case told as a warning, since a restart may cure it and the
    // printer is not at fault.
    const Case cases[] = {
        {[](PrinterSettings& s) { s.usbDeviceId = "1234:5678"; },
         "Print failed: Select an installed USB printer for this device.", AppSnackKind::error},
        {[this](PrinterSettings&) { printService.accepts = false; },
         "Print failed: The selected printer rejected the print job.", AppSnackKind::error},
        {[this](PrinterSettings&) {
             printService.fail = [] { throw PlatformServiceError("E42", std::nullopt); };
         },
         "Print failed (E42): No message", AppSnackKind::error},
        {[this](PrinterSettings&) {
             printService.fail = [] { throw PlatformServiceError("E7", QString("jammed")); };
         },
         "Print failed (E7): jammed", AppSnackKind::error},
        {[this](PrinterSettings&) {
             printService.fail = [] { throw ServiceMissingError("no plugin"); };
         },
         "Printer plugin is not ready. Fully stop app and run again.", AppSnackKind::warning},
        {[this, long301](PrinterSettings&) {
             printService.fail = [long301] { throw std::runtime_error(long301.toStdString()); };
         },
         "Print failed: " + long301.left(300) + "...", AppSnackKind::error},
        {[this, long300](PrinterSettings&) {
             printService.fail = [long300] { throw std::runtime_error(long300.toStdString()); };
         },
         "Print failed: " + long300, AppSnackKind::error},
        {[](PrinterSettings& s) {
             // Starts again from the default settings, so nothing of the USB printer is left. An
             // address of blanks counts as no address.
             s = PrinterSettings{};
             s.networkIpAddress = "  ";
         },
         "Print failed: No printer is set up. Choose one in the printer settings.",
         AppSnackKind::error},
    };
    for (const auto& c : cases) {
        // Assigned in place, not replaced by another object, because the print environment holds a
        // pointer to this member. It also clears `accepts`, `fail` and the recorded jobs.
        printService = FakePrintService{};
        PrinterSettings s = systemPrinter(QString("Desk"), PrinterPaperSize::mm80);
        c.setup(s);
        EXPECT_FALSE(printed(
            printReceiptWithSelectedPrinterOrNotify(&window, container, sampleReceipt(), s)));
        EXPECT_EQ(notice(), c.notice);
        EXPECT_EQ(noticeColor(), colorOf(c.kind)) << c.notice.toStdString();
    }
}

// The printer faults the app names itself read in the user's language, without the error
// kind's English prefix; the log keeps the whole English text.
TEST_F(PrintOrchestration, PrinterFaultsAreToldInTheUsersLanguage) {
    QStringList logged;
    // A message handler is a plain function and its lambda can capture nothing, so it reaches the
    // test's list through this static pointer.
    static QStringList* log = nullptr;
    log = &logged;
    // The handler is global to the process, so the previous one is kept and put back at the end.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (log != nullptr) log->append(m);
        });
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, &window);
    // Listening lets the system choose a free port. Once the server is closed nothing answers
    // there, so connecting to that port on this machine is refused at once and no real printer is
    // needed.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    transports.network.port = closed.serverPort();
    closed.close();
    // A blank address is a fault of the settings, the loopback address with the closed port a
    // fault of the connection. The two take different paths and need different sentences.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  "), QStringLiteral("فشلت الطباعة: لم يتم إعداد أي طابعة. اختر طابعة من "
                                              "إعدادات الطابعة.")},
        {QStringLiteral("127.0.0.1"),
         QStringLiteral("فشلت الطباعة: رفضت الطابعة الاتصال. تأكد من أنها قيد التشغيل وأن "
                        "عنوانها صحيح.")},
    };
    for (const auto& [address, shown] : cases) {
        PrinterSettings s;
        s.networkIpAddress = address;
        EXPECT_FALSE(printed(
            printReceiptWithSelectedPrinterOrNotify(&window, container, sampleReceipt(), s)));
        EXPECT_EQ(notice(), shown);
    }
    qInstallMessageHandler(previous);
    // The list ends with this test, so the pointer is cleared before it could be followed to a
    // list that is gone.
    log = nullptr;
    EXPECT_TRUE(logged.contains(
        "Print failed: Printer configuration error: Network printer IP is not configured."))
        << logged.join('\n').toStdString();
    // Only the beginning is compared, so the details that follow the error's kind are free to
    // vary.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const QString& line) {
        return line.startsWith("Print failed: Printer connection error: ");
    })) << logged.join('\n').toStdString();
}

TEST_F(PrintOrchestration, BluetoothPrinterGetsEscPosBytes) {
    PrinterSettings s;
    s.connectionType = PrinterConnectionType::bluetooth;
    s.bluetoothAddress = "AA:BB";
    save(s);
    EXPECT_TRUE(
        printed(printReceiptWithSelectedPrinterOrNotify(&window, container, sampleReceipt())));
    ASSERT_FALSE(bluetooth.writes.isEmpty());
    // ESC @ resets an ESC/POS printer, so it has to come before anything else that is sent.
    EXPECT_TRUE(bluetooth.writes.first().startsWith("\x1B@"));
    EXPECT_EQ(notice(), "Receipt sent to printer");

    // Without a view the result still comes back, and nothing is shown.
    bluetooth.connectStarts = false;
    EXPECT_FALSE(
        printed(printReceiptWithSelectedPrinterOrNotify(nullptr, container, sampleReceipt())));
}

TEST_F(PrintOrchestration, PrintDialogUsesTheSavedPaperAndReportsFailures) {
    save(systemPrinter(std::nullopt, PrinterPaperSize::mm58));
    ASSERT_TRUE(finishes(printReceiptPdfOrNotify(&window, container, sampleReceipt())));
    ASSERT_EQ(printService.dialogs.size(), 1);
    EXPECT_DOUBLE_EQ(printService.dialogs[0].width(), 161.5748031496063);

    // The dialog words its faults differently from a direct print: the error's message alone, or
    // its code when there is no message. A bare text such as "odd" is made into a sentence,
    // "Odd.".
    const std::pair<std::function<void()>, QString> cases[] = {
        {[] { throw ServiceMissingError("x"); },
         "Printing is not ready. Fully stop the app and run again, or use Share."},
        {[] { throw PlatformServiceError("E1", QString("offline")); }, "Could not print: offline"},
        {[] { throw PlatformServiceError("E1", std::nullopt); }, "Could not print: E1"},
        {[] { throw StateError("odd"); }, "Print failed: Odd."},
    };
    for (const auto& [fail, text] : cases) {
        printService.fail = fail;
        ASSERT_TRUE(finishes(printReceiptPdfOrNotify(&window, container, sampleReceipt())));
        EXPECT_EQ(notice(), text);
    }
    // Cleared so that the call below could open a dialog. The count staying at 1 is then due to
    // the missing view, and not to a fault thrown before the dialog was recorded.
    printService.fail = {};
    ASSERT_TRUE(finishes(printReceiptPdfOrNotify(nullptr, container, sampleReceipt())));
    EXPECT_EQ(printService.dialogs.size(), 1);  // no view: no dialog
}

TEST_F(PrintOrchestration, ShareAlwaysUsesThe80mmRoll) {
    // The saved paper is 58 mm on purpose, so that a share that followed the settings would give a
    // narrower page and fail the check below.
    save(systemPrinter(std::nullopt, PrinterPaperSize::mm58));
    ASSERT_TRUE(finishes(shareReceiptPdfOrNotify(&window, container, "receipt_sale_TM-1.pdf",
                                                 sampleReceipt(), "Receipt")));
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0].name, "receipt_sale_TM-1.pdf");
    EXPECT_EQ(share.shared[0].type, "application/pdf");
    EXPECT_EQ(share.shared[0].subject, "Receipt");
    EXPECT_TRUE(share.shared[0].bytes.startsWith("%PDF"));
    // The page's size can be looked for in the raw bytes: 80 mm is 226.771654 points. The height
    // is left open, as it depends on the content.
    EXPECT_TRUE(share.shared[0].bytes.contains("/MediaBox [0 0 226.771654 "));

    // A fault while sharing shows its text as it is, with no "Print failed" before it; an error
    // without a message shows its code.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[] { throw ServiceMissingError("x"); },
         "PDF sharing is not ready. Fully stop app and run again."},
        {[] { throw PlatformServiceError("E9", std::nullopt); }, "E9"},
        {[] { throw std::runtime_error("disk full"); }, "disk full"},
    };
    for (const auto& [fail, text] : cases) {
        share.fail = fail;
        ASSERT_TRUE(finishes(
            shareReceiptPdfOrNotify(&window, container, "r.pdf", sampleReceipt(), "Receipt")));
        EXPECT_EQ(notice(), text);
    }
}

// A logo far larger than any the app stores when it is picked, as an older version or another
// device may have left one: a baseline JPEG of the most pixels the size guard takes (its decoding
// alone is a good part of a second on a till), white around a dark mark so that the thermal
// receipt's trimming keeps something.
const QByteArray& largeLogo() {
    // Made on first use and kept, since drawing and encoding 4096 by 4096 pixels for each kind of
    // print would cost far more than the prints do.
    static const QByteArray bytes = [] {
        QImage image(4096, 4096, QImage::Format_RGB888);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the image is saved.
            QPainter p(&image);
            p.fillRect(800, 1400, 2400, 1200, Qt::black);
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return out;
    }();
    return bytes;
}

// Two writes of one receipt's PDF differ in their creation time only.
QByteArray withoutCreationDate(const QByteArray& pdf) {
    static const QRegularExpression date(QStringLiteral(R"(/CreationDate \(D:[^)]*\))"));
    // Latin-1 maps each byte to one character and back, so the binary parts of the PDF come
    // through unchanged; UTF-8 would damage them. ESC/POS bytes can be passed as well, as text
    // without such a date is left as it is.
    return QString::fromLatin1(pdf).replace(date, QString()).toLatin1();
}

// The pictures poppler finds in the PDF.
int picturesIn(const QByteArray& pdf) {
    // The listing starts with two heading lines, so a PDF without pictures gives 2 - 2 = 0.
    return int(PopplerReader(pdf).imageList().split('\n', Qt::SkipEmptyParts).size()) - 2;
}

// Every kind of print leaves a large logo to a worker thread: when the call returns, nothing has
// gone to the printer or the share yet (it had, the logo decoded on the screen's thread, before).
// What goes out once it is read is exactly what the receipt's builders make of the logo, and the
// next print of the same file reads nothing: its job goes out before the call returns, as a print
// without a logo does. A logo file replaced under the same name is read anew. (How long the
// screen's thread is held is measured in bench_receipts.)
TEST_F(PrintOrchestration, ALargeLogoIsReadAwayFromTheScreensThreadAtEveryKindOfPrint) {
    QDir(tmp.path()).mkpath("business_logos");
    // Assigned to the fixture's member, which the print environment points to, so the routines
    // under test look for logos in this folder from here on.
    assets = ReceiptAssetLocator({tmp.path()}, {tmp.file("business_logos")});

    // Stands in for a network printer on this machine. It gathers whatever arrives, over any
    // number of reads.
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    transports.network.port = printer.serverPort();
    QByteArray received;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = printer.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] { received += peer->readAll(); });
        QObject::connect(peer, &QTcpSocket::readChannelFinished, [&, peer] {
            // Takes what is still unread when the sender closes its side, before the connection is
            // dropped, or the end of the receipt could be lost.
            received += peer->readAll();
            peer->disconnectFromHost();
        });
    });

    PrinterSettings network;
    network.networkIpAddress = "127.0.0.1";
    network.paperSize = PrinterPaperSize::mm80;
    PrinterSettings bluetoothPrinter;
    bluetoothPrinter.connectionType = PrinterConnectionType::bluetooth;
    bluetoothPrinter.bluetoothAddress = "AA:BB";
    PrinterSettings installed = systemPrinter(QString("Desk"), PrinterPaperSize::mm58);
    installed.receiptTemplate = ReceiptTemplate::modern;
    PrinterSettings dialog = systemPrinter(std::nullopt, PrinterPaperSize::mm80);
    // Saved with 58 mm paper but expected on the 80 mm roll below, as a share ignores the saved
    // paper and still takes the saved template.
    PrinterSettings shared = systemPrinter(std::nullopt, PrinterPaperSize::mm58);
    shared.receiptTemplate = ReceiptTemplate::modern;
    const auto escPosOf = [this](const ReceiptData& r, const PrinterSettings& s) {
        return buildReceiptEscPosBytes(r, r.business.logo, s.paperSize, s.receiptTemplate, assets);
    };
    const auto pdfOf = [this](const ReceiptData& r, const PrinterSettings& s,
                              ReceiptPageFormat roll, const QString& title) {
        return buildReceiptDocument(r, r.business.logo, s.receiptTemplate, roll, assets)
            .toPdf(title);
    };
    // Gives an empty array when nothing has been printed, because `value` accepts the index -1.
    const auto lastPdf = [this] { return printService.pdfs.value(printService.pdfs.size() - 1); };
    // Hides the function of the same name above, which waits. This one only turns the future's
    // result into a bool, so a case can still look at the print at the moment the call returns. A
    // continuation of a future that has already finished runs at once, so `isFinished()` stays
    // true to the print.
    const auto printed = [](QFuture<ReceiptPrintResult> f) {
        return f.then([](ReceiptPrintResult p) { return p.printed; });
    };
    const auto done = [](QFuture<void> f) { return f.then([] { return true; }); };
    struct Case {
        const char* name;
        PrinterSettings settings;
        std::function<QFuture<bool>(const ReceiptData&)> print;
        // Whether the job had gone out when the call returned; none where no one can tell (the
        // loopback printer hears of it through the event loop in any case).
        std::function<bool(const QFuture<bool>&)> outOnReturn;
        // What reached the printer or the share, once the print is done.
        std::function<QByteArray(qsizetype expectedSize)> sent;
        // The same receipt built at once, the logo read on the calling thread.
        std::function<QByteArray(const ReceiptData&)> expected;
        // Chooses how the logo is looked for: pictures counted in a PDF, or the first line of the
        // ESC/POS output.
        bool pdf;
    };
    const auto finishedOnReturn = [](const QFuture<bool>& f) { return f.isFinished(); };
    const Case cases[] = {
        {"network", network,
         [&](const ReceiptData& r) {
             return printed(
                 printReceiptWithSelectedPrinterOrNotify(&window, container, r, network));
         },
         nullptr,
         [&](qsizetype size) {
             // The print can end before the loopback printer has read everything, so the event
             // loop runs until the expected number of bytes is there. This is the one case that
             // uses the size; the others find their bytes in a fake.
             EXPECT_TRUE(pumpUntil([&] { return received.size() >= size; }, 60'000));
             return received;
         },
         [&](const ReceiptData& r) { return escPosOf(r, network); }, false},
        {"bluetooth", bluetoothPrinter,
         [&](const ReceiptData& r) {
             // Emptied before each print, so that a connection seen on return, and the bytes
             // joined afterwards, belong to this job alone.
             bluetooth.connects.clear();
             bluetooth.writes.clear();
             return printed(
                 printReceiptWithSelectedPrinterOrNotify(&window, container, r, bluetoothPrinter));
         },
         [&](const QFuture<bool>&) { return !bluetooth.connects.isEmpty(); },
         [&](qsizetype) {
             QByteArray out;
             for (const QByteArray& chunk : bluetooth.writes) out += chunk;
             return out;
         },
         [&](const ReceiptData& r) { return escPosOf(r, bluetoothPrinter); }, false},
        {"installed", installed,
         [&](const ReceiptData& r) {
             return printed(
                 printReceiptWithSelectedPrinterOrNotify(&window, container, r, installed));
         },
         finishedOnReturn, [&](qsizetype) { return lastPdf(); },
         [&](const ReceiptData& r) {
             return pdfOf(r, installed, ReceiptPageFormat::roll57(), QString());
         },
         true},
        {"dialog", dialog,
         [&](const ReceiptData& r) { return done(printReceiptPdfOrNotify(&window, container, r)); },
         finishedOnReturn, [&](qsizetype) { return lastPdf(); },
         [&](const ReceiptData& r) {
             return pdfOf(r, dialog, ReceiptPageFormat::roll80(), QString());
         },
         true},
        {"share", shared,
         [&](const ReceiptData& r) {
             return done(shareReceiptPdfOrNotify(&window, container, "r.pdf", r, "Receipt"));
         },
         finishedOnReturn,
         [&](qsizetype) {
             return share.shared.isEmpty() ? QByteArray() : share.shared.last().bytes;
         },
         [&](const ReceiptData& r) {
             return pdfOf(r, shared, ReceiptPageFormat::roll80(), "Receipt");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save(c.settings);
        ReceiptData r = sampleReceipt();
        // Without a logo the job goes out as the call returns, as it always did.
        received.clear();
        QFuture<bool> plain = c.print(r);
        if (c.outOnReturn) {
            EXPECT_TRUE(c.outOnReturn(plain));
        }
        ASSERT_TRUE(finishes(plain, 60'000));
        // Counted first, so that the check below asks for exactly one picture more, whatever else
        // on the receipt is drawn as a picture.
        const int picturesWithoutLogo = c.pdf ? picturesIn(c.sent(0)) : 0;

        // Each kind of print its own file, so that none finds another's logo kept.
        const QString name = QString("business_logos/%1.jpg").arg(c.name);
        ASSERT_TRUE(picture_files::write(tmp.file(name), largeLogo()));
        r.business.logo = name;
        // Built before the first print. Reading the logo here must not leave it kept for the print
        // routines, or the first round would find its job already gone on return.
        const QByteArray expected = c.expected(r);
        // The order matters: the first round has to read the file, and the second profits from
        // what the first left behind.
        for (const bool kept : {false, true}) {
            SCOPED_TRACE(kept ? "kept" : "read");
            received.clear();
            QFuture<bool> printing = c.print(r);
            if (c.outOnReturn) {
                // Not gone out on return while the logo is being read, gone out when it is kept.
                EXPECT_EQ(c.outOnReturn(printing), kept);
            }
            ASSERT_TRUE(finishes(printing, 60'000));
            EXPECT_TRUE(printing.result());
            const QByteArray out = c.sent(expected.size());
            EXPECT_EQ(withoutCreationDate(out), withoutCreationDate(expected));
            if (c.pdf)
                EXPECT_EQ(picturesIn(out), picturesWithoutLogo + 1);
            else
                EXPECT_EQ(readEscPos(out).lines.value(0).kind, EscPosLine::Kind::image);
        }
    }

    const QString name = "business_logos/share.jpg";
    // Written over the file that the share case has just read and kept, with a picture of other
    // content and size.
    ASSERT_TRUE(picture_files::write(tmp.file(name), picture_files::jpeg(300, 200, Qt::blue)));
    QFile touched(tmp.file(name));
    // Setting a file's time needs it open, and opening for writing alone would empty it.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A minute ahead, so that the time differs from that of the kept logo even where both writes
    // fall within the file system's time step.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
    touched.close();
    save(shared);
    ReceiptData r = sampleReceipt();
    r.business.logo = name;
    QFuture<void> sharing = shareReceiptPdfOrNotify(&window, container, "r.pdf", r, "Receipt");
    // A share still under way shows that the file is being read again. The comparison below then
    // proves that the new picture went out.
    EXPECT_FALSE(sharing.isFinished()) << "the replaced logo was taken for the one kept";
    ASSERT_TRUE(finishes(sharing, 60'000));
    EXPECT_EQ(withoutCreationDate(share.shared.last().bytes),
              withoutCreationDate(pdfOf(r, shared, ReceiptPageFormat::roll80(), "Receipt")));
}

TEST(SafeShareFileName, KeepsOnlySafeCharacters) {
    // ASCII letters, digits, dots, hyphens and underscores stay; spaces, slashes, colons and
    // accented letters are dropped, not replaced. Dropping the slash turns "../x" into "..x", and
    // as a name may not begin with a dot it becomes "file..x". An empty name becomes "file".
    const std::pair<const char*, const char*> cases[] = {
        {"receipt_sale_TM-T1-00042.pdf", "receipt_sale_TM-T1-00042.pdf"},
        {"receipt_sale_../../etc/passwd.pdf", "receipt_sale_....etcpasswd.pdf"},
        {"a b/c\\d:é.pdf", "abcd.pdf"},
        {"../x", "file..x"},
        {"", "file"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(safeShareFileName(QString::fromUtf8(in)), out) << in;
}

TEST(DesktopShareService, SavesWhereTheUserChoseUnderTheSuggestedName) {
    TempDir tmp;
    QString suggested, filter;
    const QString target = tmp.file("chosen.pdf");
    const QString documents = tmp.file("Documents");
    // The function takes the place of the save dialog: it notes the suggested path and the filter,
    // then answers with a path of its own, as a user would who chose another name.
    DesktopShareService service(
        [&](QWidget*, const QString&, const QString& s, const QString& f) {
            suggested = s;
            filter = f;
            return target;
        },
        documents);
    // The path returned is the one chosen, not the one suggested. The name given holds "../",
    // which must not lead the suggestion out of the export folder.
    EXPECT_EQ(service.shareFile(nullptr, "%PDF-1.4 data", "receipt_sale_../x.pdf",
                                "application/pdf", "S", {}),
              target)
        << "where it was saved, for the screen to say";
    // The file's own type comes first in the dialog's filter, every file after it.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("PDF"))) << filter.toStdString();
    // Qt separates the entries of a filter with two semicolons, so section 0 is the entry shown
    // first.
    EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).endsWith(QStringLiteral("(*.pdf)")))
        << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(QStringLiteral("(*)"))) << filter.toStdString();
    // In a folder of its own, away from the shop's database file in the documents.
    EXPECT_EQ(suggested, documents + "/Tallymar exports/receipt_sale_..x.pdf");
    // The folder did not exist before, so the service has to create it for the dialog to open
    // there.
    EXPECT_TRUE(QFileInfo(documents + "/Tallymar exports").isDir());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-1.4 data");

    // An empty path is how the dialog reports a cancel, which is neither an error nor a save.
    DesktopShareService cancelled([&](QWidget*, const QString&, const QString&, const QString& f) {
        filter = f;
        return QString();
    });
    // Starts with a value that is not empty, so that the check below passes only if the call
    // really returned an empty path.
    QString saved = QStringLiteral("?");
    EXPECT_NO_THROW(saved = cancelled.shareFile(nullptr, "x", "r.csv", "text/csv", "S", {}));
    EXPECT_TRUE(saved.isEmpty()) << "a cancel saves nothing";
    EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).endsWith(QStringLiteral("(*.csv)")))
        << filter.toStdString();
}

}  // namespace
