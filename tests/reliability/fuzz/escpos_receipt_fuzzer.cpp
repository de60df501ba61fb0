// libFuzzer entry for the thermal receipt writer: a random logo (bytes in any image format
// the decoder knows, or a picture of random shape and pixels) and random receipt texts. Built
// by hand with clang (see the folder's CMakeLists.txt). Whatever comes in, the stream must
// read back as the receipt's own commands and nothing else: one initialise, at most one
// raster image, inside the paper's logo box and followed by one blank line, at most one
// barcode of code set B, text of printable ASCII only, the cut at the end; and with the logo
// taken out it must say exactly what the same receipt says without a logo.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/printing/escpos_receipt_writer.h"
#include "core/utils/receipt_data.h"
#include "support/escpos_reader.h"

namespace {

// Takes the fuzzer's bytes front to back; past the end every read gives zeros.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int number(int bytes) {
        int n = 0;
        for (int i = 0; i < bytes; ++i) n = (n << 8) | byte();
        return n;
    }
    QByteArray take(size_t n) {
        n = std::min(n, size_ - at_);
        const QByteArray out(reinterpret_cast<const char*>(data_ + at_), qsizetype(n));
        at_ += n;
        return out;
    }
    // Text up to the next zero byte, as UTF-8 (bad sequences become replacement characters).
    QString text() {
        QByteArray out;
        while (at_ < size_ && data_[at_] != 0) out.append(char(data_[at_++]));
        if (at_ < size_) ++at_;
        return QString::fromUtf8(out);
    }
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

const QDir& logoFolder() {
    static QTemporaryDir root;
    static const QDir folder = [] {
        QDir(root.path()).mkpath(QStringLiteral("business_logos"));
        return QDir(root.filePath(QStringLiteral("business_logos")));
    }();
    return folder;
}

// A picture of the fuzzer's shape and pixels, as PNG or BMP; at most a million pixels, so
// one run stays short, which still reaches slivers far past the raster command's 16 bits.
QByteArray picture(Bytes& in) {
    const uint8_t kind = in.byte();
    const int width = 1 + in.number(3) % 200000;
    int height = 1 + in.number(3) % 200000;
    if (qint64(width) * height > 1000000) height = std::max(1, 1000000 / width);
    QImage image(width, height, kind & 1 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QByteArray pixels = in.take(4096);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const qint64 i = (qint64(y) * width + x) * 4;
            quint32 p = 0;
            for (int b = 0; b < 4 && !pixels.isEmpty(); ++b)
                p = (p << 8) | uchar(pixels.at(int((i + b) % pixels.size())));
            line[x] = pixels.isEmpty() ? 0xff000000u : p;
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, kind & 2 ? "BMP" : "PNG");
    return out;
}

double amount(Bytes& in) { return double(qint32(in.number(4))) / 100; }

ReceiptData receipt(Bytes& in) {
    ReceiptData r;
    r.business.name = in.text();
    r.business.address = in.text();
    r.business.phone = in.text();
    r.business.currency = in.text();
    r.saleNumber = in.text();
    r.cashierName = in.text();
    r.paymentMethod = in.text();
    r.dateTime = QDateTime::fromSecsSinceEpoch(in.number(4));
    QString* labels[] = {&r.labels.saleNumber, &r.labels.cashier,       &r.labels.subtotal,
                         &r.labels.discount,   &r.labels.serviceCharge, &r.labels.tax,
                         &r.labels.total,      &r.labels.paid,          &r.labels.balanceDue,
                         &r.labels.payment,    &r.labels.refunded,      &r.labels.thankYou,
                         &r.labels.poweredBy};
    for (QString* label : labels) *label = in.text();
    const int lines = in.byte() % 8;
    for (int i = 0; i < lines; ++i) {
        ReceiptLine line;
        line.name = in.text();
        line.quantity = qint16(in.number(2));
        line.unitPrice = amount(in);
        line.lineTotal = amount(in);
        r.lines << line;
    }
    if (in.byte() & 1) {
        QList<ReceiptPaymentLine> payments;
        const int n = in.byte() % 4;
        for (int i = 0; i < n; ++i) payments << ReceiptPaymentLine{in.text(), amount(in)};
        r.payments = payments;
    }
    r.subtotal = amount(in);
    r.discount = amount(in);
    r.serviceCharge = amount(in);
    r.tax = amount(in);
    r.total = amount(in);
    r.paid = amount(in);
    r.balanceDue = amount(in);
    if (in.byte() & 1) r.refundedAt = QDateTime::fromSecsSinceEpoch(in.number(4));
    return r;
}

[[noreturn]] void fault() { __builtin_trap(); }

EscPosDocument readOrFault(const QByteArray& bytes) {
    try {
        return readEscPos(bytes);
    } catch (const std::exception&) {
        fault();  // a byte sequence that is not one of the receipt's commands
    }
}

// The writer's barcode: code set B, then printable ASCII in which a brace stands only as the
// pair that means a brace (the reader has checked the command's own grammar already).
bool ownBarcode(const QByteArray& data) {
    if (!data.startsWith("{B")) return false;
    for (qsizetype i = 2; i < data.size(); ++i) {
        const uchar c = uchar(data[i]);
        if (c < 0x20 || c > 0x7E) return false;
        if (c == '{' && (i + 1 == data.size() || data[++i] != '{')) return false;
    }
    return true;
}

int count(const EscPosDocument& doc, EscPosLine::Kind kind) {
    int n = 0;
    for (const EscPosLine& line : doc.lines) n += line.kind == kind ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plug-ins need an application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint8_t flags = in.byte();
    const PrinterPaperSize paper = flags & 1 ? PrinterPaperSize::mm80 : PrinterPaperSize::mm58;
    const ReceiptTemplate receiptTemplate = (flags >> 1) % 3 == 0   ? ReceiptTemplate::classic
                                            : (flags >> 1) % 3 == 1 ? ReceiptTemplate::modern
                                                                    : ReceiptTemplate::minimal;
    const int logoKind = (flags >> 3) % 3;  // none, raw bytes, a picture
    QByteArray logo;
    if (logoKind == 1) logo = in.take(size_t(in.number(2)));
    if (logoKind == 2) logo = picture(in);
    const ReceiptData r = receipt(in);

    const QDir& folder = logoFolder();
    const ReceiptAssetLocator assets({folder.absolutePath()}, {folder.absolutePath()});
    QFile file(folder.filePath(QStringLiteral("logo")));
    if (!file.open(QIODevice::WriteOnly) || file.write(logo) != logo.size()) std::abort();
    file.close();

    const QByteArray withLogo =
        buildReceiptEscPosBytes(r, QStringLiteral("logo"), paper, receiptTemplate, assets);
    const QByteArray plain =
        buildReceiptEscPosBytes(r, std::nullopt, paper, receiptTemplate, assets);
    const EscPosDocument doc = readOrFault(withLogo);
    const EscPosDocument without = readOrFault(plain);

    if (!withLogo.startsWith("\x1B\x40") || doc.initialiseCount != 1) fault();
    if (doc.lines.isEmpty() || doc.lines.back().kind != EscPosLine::Kind::cut) fault();
    if (count(doc, EscPosLine::Kind::cut) != 1 || count(doc, EscPosLine::Kind::barcode) > 1)
        fault();
    for (const EscPosLine& line : doc.lines)
        if (line.kind == EscPosLine::Kind::barcode && !ownBarcode(line.barcodeData)) fault();
    const int images = count(doc, EscPosLine::Kind::image);
    if (images > 1 || count(without, EscPosLine::Kind::image) != 0) fault();
    if (images == 1) {
        const EscPosLine& image = doc.lines.at(0);
        const QSize box = escPosLogoBox(paper);
        if (image.kind != EscPosLine::Kind::image || doc.lines.size() < 2 ||
            doc.lines.at(1).kind != EscPosLine::Kind::blank)
            fault();
        if (image.imageBytesPerRow < 1 || image.imageBytesPerRow * 8 > box.width() ||
            image.imageHeight < 1 || image.imageHeight > box.height())
            fault();
        if (receiptTemplate == ReceiptTemplate::minimal) fault();
    }
    QStringList texts = doc.texts();
    if (images == 1) texts.erase(texts.begin(), texts.begin() + 2);
    if (texts != without.texts()) fault();
    return 0;
}
