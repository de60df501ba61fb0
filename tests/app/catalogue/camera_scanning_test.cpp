/*
 * Checks the path from a picture to a barcode text or a stored photo, with drawn frames in place
 * of a camera. The first tests decode still images directly; the next feed frames to a reader that
 * holds one at a time, then to the scanner and the page built on it. The photo tests drive the
 * capture dialog, both when a still is taken and when the camera reports a failure. Decoding
 * finishes later than the call that offers a frame, so these tests pump events until a counter or
 * result changes before they go on.
 */
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "catalogue_fixture.h"
#include "core/errors/app_exception.h"
#include "core/services/barcode_image_decoder.h"
#include "core/services/qt_camera_frame_source.h"
#include "core/utils/sale_id_display.h"
#include "features/products/presentation/barcode_scanner_screen.h"
#include "features/products/presentation/camera_barcode_scanner.h"
#include "l10n/app_localizations_scope.h"
#include "shared/camera_capture_dialog.h"
#include "shared/camera_image_picker.h"
#include "support/sample_receipts.h"
#include "support/ui/barcode_pictures.h"
#include "ui/receipt_templates/receipt_pdf_document.h"
#include "ui/theme/app_style_roles.h"

namespace {

// Frames a test hands in one at a time, in place of a camera.
class PictureFrames : public CameraFrameSource {
public:
    // A null image until show() has been called.
    QImage latestFrame() const override { return frame_; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    // The frame is stored before the signal goes out, because a listener may call latestFrame()
    // from inside its handler.
    void show(const QImage& frame) {
        frame_ = frame;
        emit frameAvailable();
    }
    int starts = 0;
    int stops = 0;

private:
    QImage frame_;
};

// Keeps the order and the number of results, so comparing with a one-element list also fails when
// a code is reported twice.
QStringList textsOf(const QList<DecodedBarcode>& found) {
    QStringList out;
    for (const DecodedBarcode& barcode : found) out << barcode.text;
    return out;
}

}  // namespace

TEST(BarcodeReading, EachSymbologyReadsPlainTurnedSmallAndNoisy) {
    struct Case {
        PictureCode code;
        const char* text;
    };
    // The texts obey the rules of their symbologies. For 4006381333931, the first twelve digits
    // weighted 1, 3, 1, 3 and so on add up to 89, so the check digit is 1. Interleaved 2 of 5
    // encodes digits in pairs and gets an even count, and Code 39 gets capitals, digits and a
    // hyphen. The QR text goes beyond ASCII, which is why the texts are read as UTF-8.
    const Case cases[] = {
        {PictureCode::ean13, "4006381333931"}, {PictureCode::ean8, "96385074"},
        {PictureCode::upcA, "036000291452"},   {PictureCode::upcE, "01234565"},
        {PictureCode::code128, "TM-T1-00042"}, {PictureCode::code39, "SHOP-42"},
        {PictureCode::itf, "12345678"},        {PictureCode::qr, "Café ☕ table 4 · شاي"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QImage plain = barcodeFrame(c.code, text);
        const std::pair<const char*, QImage> variants[] = {
            {"plain", plain},
            {"upside down", turned(plain, 180)},
            {"on its side", turned(plain, 90)},
            {"tilted", turned(plain, 8)},
            {"small", barcodeFrame(c.code, text, 2)},
            {"noisy", withNoise(plain, 30)},
        };
        for (const auto& [name, picture] : variants) {
            // EXPECT rather than ASSERT lets the remaining pictures run after a failure; the
            // message names the code and the variant that failed.
            EXPECT_EQ(textsOf(decodeBarcodes(picture)), QStringList{text}) << c.text << " " << name;
        }
    }
}

TEST(BarcodeReading, PicturesWithoutACodeReadNothing) {
    QImage blank(1280, 720, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(decodeBarcodes(blank).isEmpty());
    // Heavy noise on an empty page must not be mistaken for bars, and the null image below must
    // give an empty list too.
    EXPECT_TRUE(decodeBarcodes(withNoise(blank, 120)).isEmpty());
    EXPECT_TRUE(decodeBarcodes(QImage()).isEmpty());
}

TEST(BarcodeReading, TheReceiptsOwnBarcodeReadsItsSaleNumber) {
    ReceiptData receipt = sampleReceipt();
    const QByteArray pdf =
        buildReceiptPdfFromReceiptData(receipt, std::nullopt, ReceiptTemplate::classic,
                                       ReceiptPageFormat::roll80(), ReceiptAssetLocator({}, {}));
    TempDir dir;
    QFile file(dir.file(QStringLiteral("receipt.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the buffered bytes to disk before another process opens the file.
    file.close();
    QProcess render;
    // With -singlefile, pdftoppm adds no page number to the output name, so the picture is
    // page.png.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                              file.fileName(), dir.file(QStringLiteral("page"))});
    // Also false when pdftoppm could not be started. A run that ends without a usable picture is
    // caught by the null check below.
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(dir.file(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The barcode carries the sale number in its display form, so the expected text goes through
    // the same formatter.
    EXPECT_EQ(textsOf(decodeBarcodes(page)),
              QStringList{formatSaleIdForDisplay(receipt.saleNumber)});
}

TEST(FrameReader, TakesOneFrameWhileDecodingAndDropsTheRest) {
    FrameBarcodeReader reader(0);
    QList<QList<DecodedBarcode>> heard;
    QObject::connect(&reader, &FrameBarcodeReader::decoded,
                     [&](const QList<DecodedBarcode>& found) { heard.append(found); });
    const QImage first = barcodeFrame(PictureCode::ean13, QStringLiteral("4006381333931"));
    const QImage second = barcodeFrame(PictureCode::code128, QStringLiteral("SECOND"));
    EXPECT_TRUE(reader.offer(first));
    // Offered while the first is decoding: dropped, without being converted.
    bool converted = false;
    // This overload takes a function that produces the frame, so a busy reader can refuse before
    // any conversion cost is paid.
    EXPECT_FALSE(reader.offer([&] {
        converted = true;
        return second;
    }));
    EXPECT_FALSE(converted);
    EXPECT_EQ(reader.droppedFrames(), 1);
    ASSERT_TRUE(pumpUntil([&] { return reader.decodedFrames() == 1; }, 60000));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(textsOf(heard[0]), QStringList{"4006381333931"});

    // A frame without a code is decoded and reports nothing; a paused reader takes nothing.
    QImage blank(640, 480, QImage::Format_Grayscale8);
    blank.fill(255);
    EXPECT_TRUE(reader.offer(blank));
    // Waiting here matters: with the blank frame still decoding, the refusal below could come from
    // a busy reader instead of a paused one. The count reaches 2 while heard stays at 1, since an
    // empty result is counted but not announced.
    ASSERT_TRUE(pumpUntil([&] { return reader.decodedFrames() == 2; }, 60000));
    EXPECT_EQ(heard.size(), 1);
    reader.setPaused(true);
    EXPECT_FALSE(reader.offer(second));
    // One frame dropped while busy and one while paused make 2.
    EXPECT_EQ(reader.droppedFrames(), 2);
}

TEST(CameraScanner, ThePageReturnsTheFirstCodeOnceThoughLaterFramesCarryCodes) {
    auto frames = std::make_unique<PictureFrames>();
    // The plain pointer is taken before ownership moves into the scanner and then the page; it is
    // usable only while the page lives.
    PictureFrames* camera = frames.get();
    auto scanner = std::make_unique<DecodingBarcodeScanner>(std::move(frames), 0);
    const DecodingBarcodeScanner* reading = scanner.get();
    std::vector<std::optional<QString>> results;
    BarcodeScannerScreen page(AppTheme::light(), std::move(scanner),
                              [&](const std::optional<QString>& code) { results.push_back(code); });
    page.resize(480, 800);
    page.show();
    EXPECT_EQ(camera->starts, 1);

    QImage blank(640, 480, QImage::Format_Grayscale8);
    blank.fill(255);
    camera->show(blank);
    // Each frame is waited for before the next is shown, because a frame that arrives during
    // decoding is dropped and the counts would fall short.
    ASSERT_TRUE(pumpUntil([&] { return reading->reader().decodedFrames() == 1; }, 60000));
    EXPECT_TRUE(results.empty());

    camera->show(barcodeFrame(PictureCode::ean13, QStringLiteral("4006381333931")));
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }, 60000));
    camera->show(barcodeFrame(PictureCode::qr, QStringLiteral("later")));
    // The blank, the EAN-13 and the QR frame make 3. The reader goes on decoding after the page
    // has reported, so it is the page that has to ignore the later code.
    ASSERT_TRUE(pumpUntil([&] { return reading->reader().decodedFrames() == 3; }, 60000));
    // Delivers anything still queued, so a second result would be in the list before its size is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QString("4006381333931"));
}

TEST(CameraScanner, PausedInTheBackgroundTheCameraRestsAndNothingIsRead) {
    auto frames = std::make_unique<PictureFrames>();
    PictureFrames* camera = frames.get();
    DecodingBarcodeScanner scanner(std::move(frames), 0);
    scanner.start();
    // Pausing stops the source and also makes the reader refuse frames: the picture shown next
    // counts as dropped, not decoded. Resuming starts the source again, which brings starts from 1
    // to 2.
    scanner.setPaused(true);
    EXPECT_EQ(camera->stops, 1);
    camera->show(barcodeFrame(PictureCode::ean13, QStringLiteral("4006381333931")));
    EXPECT_EQ(scanner.reader().droppedFrames(), 1);
    EXPECT_EQ(scanner.reader().decodedFrames(), 0);
    scanner.setPaused(false);
    EXPECT_EQ(camera->starts, 2);
}

TEST(CameraPhoto, TheShutterTakesOneStillThatBecomesAFile) {
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    auto picker = cameraOrFileImagePicker([&] {
        auto frames = std::make_unique<PictureFrames>();
        // Shown before a dialog exists to hear the signal, so the still has to come from
        // latestFrame().
        frames->show(picture);
        return std::unique_ptr<CameraFrameSource>(std::move(frames));
    });
    // Queued before pick(), which blocks in a modal dialog; the timer fires once that dialog's
    // event loop runs.
    QTimer::singleShot(0, [] {
        auto* page = qobject_cast<CameraCaptureDialog*>(QApplication::activeModalWidget());
        if (page != nullptr) page->shutterButton()->click();
    });
    const std::optional<QString> file = picker->pick(nullptr, ImagePickerSource::camera);
    ASSERT_TRUE(file.has_value());
    const QImage stored(*file);
    EXPECT_EQ(stored.size(), QSize(800, 600));
    // An exact colour match means that this pixel went through the file unchanged.
    EXPECT_EQ(stored.pixelColor(10, 10), QColor(200, 120, 40));
    // The picked file stays on disk after pick() returns, so the test removes it.
    QFile::remove(*file);

    // Closing the page without a still gives no file and no exception. The factory builds a new
    // source for this second pick, as the first was handed over.
    QTimer::singleShot(0, [] {
        if (QWidget* page = QApplication::activeModalWidget()) page->close();
    });
    EXPECT_EQ(picker->pick(nullptr, ImagePickerSource::camera), std::nullopt);
}

// A camera that cannot start because the machine has none, as the platform layer reports it.
class MissingCamera : public PictureFrames {
public:
    // Fails from inside start(), so a listener must be connected before it calls start().
    void start() override {
        emit failed(noCameraMessage(), QStringLiteral("CameraError: no camera device"));
    }
};

// The photo page speaks the app's language when the camera is missing, and its Cancel is the
// outlined secondary action beside the filled shutter, as on every other dialog.
TEST(CameraPhoto, ThePageSaysTheCameraIsMissingInTheAppsLanguageWithOneButtonHierarchy) {
    for (const char* language : {"en", "ar", "de"}) {
        SCOPED_TRACE(language);
        QWidget host;
        const QLocale locale{QString::fromLatin1(language)};
        new AppLocalizationsScope({locale}, &host);
        // Declared after host so that it is destroyed first and leaves its parent; in the other
        // order host would delete a page that lives on the stack. The message is read with no
        // event loop in between, so the page has to start the camera while it is being
        // constructed.
        CameraCaptureDialog page(std::make_unique<MissingCamera>(), &host);
        EXPECT_EQ(page.errorText(), lookupAppLocalizations(locale)->noCameraAvailable());
        EXPECT_FALSE(page.shutterButton()->isEnabled());
        auto* cancel = page.findChild<QPushButton*>(QStringLiteral("cameraCaptureCancel"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->property(kAppVariantProperty).toString(), "outlined");
        EXPECT_EQ(page.shutterButton()->property(kAppVariantProperty).toString(), "filled");
    }
    // Guards the loop above: if the Arabic text equalled the built-in message, an untranslated
    // page would pass there.
    EXPECT_NE(lookupAppLocalizations(QLocale(QStringLiteral("ar")))->noCameraAvailable(),
              noCameraMessage());
}

// A camera's own message is shown as the camera gives it.
TEST(CameraPhoto, TheCamerasOwnFailureIsShownAsItComes) {
    // Only the first argument of failed is expected on the page; the second, "denied", is not part
    // of the text.
    class RefusedCamera : public PictureFrames {
    public:
        void start() override {
            emit failed(QStringLiteral("Camera access was refused"), QStringLiteral("denied"));
        }
    };
    CameraCaptureDialog page(std::make_unique<RefusedCamera>());
    EXPECT_EQ(page.errorText(), QStringLiteral("Camera access was refused"));
}

// CI machines have no camera: the real device list decides, and both camera actions say so.
TEST(CameraPhoto, WithoutACameraTheCameraPickFailsWithTheCamerasMessage) {
    if (cameraAvailable()) GTEST_SKIP() << "this machine has a camera";
    const std::shared_ptr<ImageFilePicker> picker = cameraOrFileImagePicker();
    try {
        picker->pick(nullptr, ImagePickerSource::camera);
        // Reached only when pick() returns instead of throwing. An exception of another type is
        // not caught here and fails the test through googletest.
        FAIL() << "a camera pick without a camera returned";
    } catch (const AppException& error) {
        EXPECT_EQ(error.message(), noCameraMessage());
    }
    QWidget arabic;
    const QLocale locale(QStringLiteral("ar"));
    new AppLocalizationsScope({locale}, &arabic);
    try {
        // The parent widget decides the language: with null the built-in message is thrown, while
        // this widget's scope turns it into the Arabic one.
        picker->pick(&arabic, ImagePickerSource::camera);
        FAIL() << "a camera pick without a camera returned";
    } catch (const AppException& error) {
        EXPECT_EQ(error.message(), lookupAppLocalizations(locale)->noCameraAvailable());
    }
}
