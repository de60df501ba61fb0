#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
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

PrinterSettings systemPrinter(std::optional<QString> name, PrinterPaperSize paper) {
    PrinterSettings s;
    s.connectionType = PrinterConnectionType::usb;
    s.usbDeviceId = systemUsbPrinterId("Receipt_80");
    s.usbDeviceName = name;
    s.paperSize = paper;
    return s;
}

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
    EXPECT_DOUBLE_EQ(printService.direct[0].pageSize.width(), 161.5748031496063);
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
    const QString long301(301, 'x');
    const QString long300(300, 'y');
    struct Case {
        std::function<void(PrinterSettings&)> setup;
        QString notice;
        AppSnackKind kind;
    };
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
             s = PrinterSettings{};
             s.networkIpAddress = "  ";
         },
         "Print failed: No printer is set up. Choose one in the printer settings.",
         AppSnackKind::error},
    };
    for (const auto& c : cases) {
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
    static QStringList* log = nullptr;
    log = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (log != nullptr) log->append(m);
        });
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, &window);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    transports.network.port = closed.serverPort();
    closed.close();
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
    log = nullptr;
    EXPECT_TRUE(logged.contains(
        "Print failed: Printer configuration error: Network printer IP is not configured."))
        << logged.join('\n').toStdString();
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
    printService.fail = {};
    ASSERT_TRUE(finishes(printReceiptPdfOrNotify(nullptr, container, sampleReceipt())));
    EXPECT_EQ(printService.dialogs.size(), 1);  // no view: no dialog
}

TEST_F(PrintOrchestration, ShareAlwaysUsesThe80mmRoll) {
    save(systemPrinter(std::nullopt, PrinterPaperSize::mm58));
    ASSERT_TRUE(finishes(shareReceiptPdfOrNotify(&window, container, "receipt_sale_TM-1.pdf",
                                                 sampleReceipt(), "Receipt")));
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0].name, "receipt_sale_TM-1.pdf");
    EXPECT_EQ(share.shared[0].type, "application/pdf");
    EXPECT_EQ(share.shared[0].subject, "Receipt");
    EXPECT_TRUE(share.shared[0].bytes.startsWith("%PDF"));
    EXPECT_TRUE(share.shared[0].bytes.contains("/MediaBox [0 0 226.771654 "));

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

// The longest the screen's thread went without handling its events while the meter lived: a
// timer on it ticks every 15 ms, so a longer gap between two ticks is time the thread was held.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start(15);
    }
    qint64 longestGapMs() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// A logo far larger than any the app stores when it is picked, as an older version or another
// device may have left one: a baseline JPEG of the most pixels the size guard takes, white around
// a dark mark so that the thermal receipt's trimming keeps something.
const QByteArray& largeLogo() {
    static const QByteArray bytes = [] {
        QImage image(4096, 4096, QImage::Format_RGB888);
        image.fill(Qt::white);
        {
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
    return QString::fromLatin1(pdf).replace(date, QString()).toLatin1();
}

int picturesIn(const QByteArray& pdf) {
    return int(PopplerReader(pdf).imageList().split('\n', Qt::SkipEmptyParts).size()) - 2;
}

// A stall meter on the screen's thread while a large logo prints: its decoding takes the
// thread for a good part of a second or more when it is done there, and a print of it must
// leave the thread free all the same, send exactly what the receipt's builders make of the
// logo, and read the logo once.
TEST_F(PrintOrchestration, ALargeLogoIsReadAwayFromTheScreensThreadAtEveryKindOfPrint) {
    // Far below the decode on the screen's thread, far above a loaded machine's gaps.
    constexpr qint64 kLongestStallMs = 250;
    QDir(tmp.path()).mkpath("business_logos");
    assets = ReceiptAssetLocator({tmp.path()}, {tmp.file("business_logos")});

    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    transports.network.port = printer.serverPort();
    QByteArray received;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = printer.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] { received += peer->readAll(); });
        QObject::connect(peer, &QTcpSocket::readChannelFinished, [&, peer] {
            received += peer->readAll();
            peer->disconnectFromHost();
        });
    });

    PrinterSettings network;
    network.networkIpAddress = "127.0.0.1";
    network.paperSize = PrinterPaperSize::mm80;
    PrinterSettings installed = systemPrinter(QString("Desk"), PrinterPaperSize::mm58);
    installed.receiptTemplate = ReceiptTemplate::modern;
    PrinterSettings dialog = systemPrinter(std::nullopt, PrinterPaperSize::mm80);
    PrinterSettings shared = systemPrinter(std::nullopt, PrinterPaperSize::mm58);
    shared.receiptTemplate = ReceiptTemplate::modern;
    const auto pdfOf = [this](const ReceiptData& r, const PrinterSettings& s,
                              ReceiptPageFormat roll, const QString& title) {
        return buildReceiptDocument(r, r.business.logo, s.receiptTemplate, roll, assets)
            .toPdf(title);
    };
    struct Case {
        const char* name;
        PrinterSettings settings;
        std::function<QFuture<bool>(const ReceiptData&)> print;
        // What reached the printer or the share, once the print is done.
        std::function<QByteArray(qsizetype expectedSize)> sent;
        // The same receipt built at once, as it was before any print read its logo aside.
        std::function<QByteArray(const ReceiptData&)> expected;
        bool pdf;
    };
    const auto printed = [](QFuture<ReceiptPrintResult> f) {
        return f.then([](ReceiptPrintResult p) { return p.printed; });
    };
    const auto done = [](QFuture<void> f) { return f.then([] { return true; }); };
    const Case cases[] = {
        {"network", network,
         [&](const ReceiptData& r) {
             return printed(
                 printReceiptWithSelectedPrinterOrNotify(&window, container, r, network));
         },
         [&](qsizetype size) {
             EXPECT_TRUE(pumpUntil([&] { return received.size() >= size; }, 60'000));
             return received;
         },
         [&](const ReceiptData& r) {
             return buildReceiptEscPosBytes(r, r.business.logo, network.paperSize,
                                            network.receiptTemplate, assets);
         },
         false},
        {"installed", installed,
         [&](const ReceiptData& r) {
             return printed(
                 printReceiptWithSelectedPrinterOrNotify(&window, container, r, installed));
         },
         [&](qsizetype) { return printService.pdfs.value(printService.pdfs.size() - 1); },
         [&](const ReceiptData& r) {
             return pdfOf(r, installed, ReceiptPageFormat::roll57(), QString());
         },
         true},
        {"dialog", dialog,
         [&](const ReceiptData& r) { return done(printReceiptPdfOrNotify(&window, container, r)); },
         [&](qsizetype) { return printService.pdfs.value(printService.pdfs.size() - 1); },
         [&](const ReceiptData& r) {
             return pdfOf(r, dialog, ReceiptPageFormat::roll80(), QString());
         },
         true},
        {"share", shared,
         [&](const ReceiptData& r) {
             return done(shareReceiptPdfOrNotify(&window, container, "r.pdf", r, "Receipt"));
         },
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
        // A first print without a logo, so that the meter sees the logo and nothing that is
        // done once for any print (fonts, the printer's first connection).
        received.clear();
        QFuture<bool> first = c.print(r);
        ASSERT_TRUE(finishes(first, 60'000));
        const int picturesWithoutLogo = c.pdf ? picturesIn(c.sent(0)) : 0;

        const QString name = QString("business_logos/%1.jpg").arg(c.name);
        ASSERT_TRUE(picture_files::write(tmp.file(name), largeLogo()));
        r.business.logo = name;
        const QByteArray expected = c.expected(r);
        for (const char* round : {"read", "kept"}) {
            SCOPED_TRACE(round);
            received.clear();
            QFuture<bool> printing;
            qint64 stall = 0;
            {
                StallMeter meter;
                printing = c.print(r);
                // Read aside the first time; kept the next, when a PDF goes out at once.
                if (c.pdf) {
                    EXPECT_EQ(printing.isFinished(), round == std::string("kept"));
                }
                EXPECT_TRUE(finishes(printing, 60'000));
                stall = meter.longestGapMs();
            }
            std::printf("%s %s: longest stall %lld ms\n", c.name, round, (long long)stall);
            EXPECT_LT(stall, kLongestStallMs) << "the screen's thread was held";
            ASSERT_TRUE(printing.isFinished());
            EXPECT_TRUE(printing.result());
            const QByteArray out = c.sent(expected.size());
            EXPECT_EQ(withoutCreationDate(out), withoutCreationDate(expected));
            if (c.pdf)
                EXPECT_EQ(picturesIn(out), picturesWithoutLogo + 1);
            else
                EXPECT_EQ(readEscPos(out).lines.value(0).kind, EscPosLine::Kind::image);
        }
    }

    // A logo replaced under the same name is read anew, aside again.
    const QString name = "business_logos/share.jpg";
    ASSERT_TRUE(picture_files::write(tmp.file(name), picture_files::jpeg(300, 200, Qt::blue)));
    QFile touched(tmp.file(name));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
    touched.close();
    save(shared);
    ReceiptData r = sampleReceipt();
    r.business.logo = name;
    QFuture<void> sharing = shareReceiptPdfOrNotify(&window, container, "r.pdf", r, "Receipt");
    EXPECT_FALSE(sharing.isFinished());
    ASSERT_TRUE(finishes(sharing, 60'000));
    EXPECT_EQ(withoutCreationDate(share.shared.last().bytes),
              withoutCreationDate(pdfOf(r, shared, ReceiptPageFormat::roll80(), "Receipt")));
}

TEST(SafeShareFileName, KeepsOnlySafeCharacters) {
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
    DesktopShareService service(
        [&](QWidget*, const QString&, const QString& s, const QString& f) {
            suggested = s;
            filter = f;
            return target;
        },
        documents);
    EXPECT_EQ(service.shareFile(nullptr, "%PDF-1.4 data", "receipt_sale_../x.pdf",
                                "application/pdf", "S", {}),
              target)
        << "where it was saved, for the screen to say";
    // The file's own type comes first in the dialog's filter, every file after it.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("PDF"))) << filter.toStdString();
    EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).endsWith(QStringLiteral("(*.pdf)")))
        << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(QStringLiteral("(*)"))) << filter.toStdString();
    // In a folder of its own, away from the shop's database file in the documents.
    EXPECT_EQ(suggested, documents + "/Tallymar exports/receipt_sale_..x.pdf");
    EXPECT_TRUE(QFileInfo(documents + "/Tallymar exports").isDir());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-1.4 data");

    DesktopShareService cancelled([&](QWidget*, const QString&, const QString&, const QString& f) {
        filter = f;
        return QString();
    });
    QString saved = QStringLiteral("?");
    EXPECT_NO_THROW(saved = cancelled.shareFile(nullptr, "x", "r.csv", "text/csv", "S", {}));
    EXPECT_TRUE(saved.isEmpty()) << "a cancel saves nothing";
    EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).endsWith(QStringLiteral("(*.csv)")))
        << filter.toStdString();
}

}  // namespace
