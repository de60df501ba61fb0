#include "features/sales/presentation/sale_receipt_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/preferences_store_provider.h"
#include "core/providers/printer_settings_provider.h"
#include "core/services/share_service.h"
#include "core/theme/app_style_roles.h"
#include "core/theme/apply_app_theme.h"
#include "core/utils/sale_id_display.h"
#include "core/utils/when_finished.h"
#include "features/sales/presentation/receipt_preview_card.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/layout_breakpoints.h"
#include "shared/plain_tool_tip.h"
#include "shared/print_orchestration.h"

namespace {

constexpr int kDragToClose = 80;

QLabel* textLabel(const QString& text, QWidget* parent, int px, int weight, const QColor& color,
                  const char* name) {
    QLabel* l = makeLabel(text, AppTextStyle{.pixelSize = px, .weight = weight}, parent, color);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

int receiptPreviewMaxHeight(int windowHeight) {
    return std::clamp(int(0.42 * windowHeight), 240, 400);
}

QString receiptPrinterLabel(const PrinterSettings& s, const QString& fallback) {
    std::optional<QString> value;
    switch (s.connectionType) {
        case PrinterConnectionType::network:
            value = s.networkIpAddress;
            break;
        case PrinterConnectionType::bluetooth:
            value = s.bluetoothName ? s.bluetoothName : s.bluetoothAddress;
            break;
        case PrinterConnectionType::usb:
            value = s.usbDeviceName ? s.usbDeviceName : s.usbDeviceId;
            break;
    }
    const QString trimmed = value ? value->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

SaleReceiptSheet::SaleReceiptSheet(QWidget* window, ProviderContainer& container,
                                   ReceiptData receipt, QString saleNumber,
                                   PrinterSettings settings)
    : QWidget(window),
      container_(container),
      receipt_(std::move(receipt)),
      saleNumber_(std::move(saleNumber)),
      settings_(std::move(settings)),
      window_(window) {
    setObjectName(QStringLiteral("receiptSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    closed_.start();

    const AppTheme& theme = activeAppTheme();
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("receiptSheetPanel"));
    panel_->setStyleSheet(
        QStringLiteral("#receiptSheetPanel { background: %1; border-top-left-radius: 28px;"
                       " border-top-right-radius: 28px; }")
            .arg(theme.colorScheme.surface.name()));
    panel_->installEventFilter(this);
    auto* v = new QVBoxLayout(panel_);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(0);
    v->addWidget(buildHeader());

    const QMargins side = screenPadding(window);
    preview_ = new QScrollArea(panel_);
    preview_->setObjectName(QStringLiteral("receiptPreviewScroll"));
    preview_->setWidgetResizable(true);
    preview_->setFrameShape(QFrame::NoFrame);
    preview_->setStyleSheet(
        QStringLiteral("#receiptPreviewScroll { border: 1px solid %1; border-radius: 16px; }")
            .arg(theme.colorScheme.outlineVariant.name()));
    preview_->setWidget(
        new SaleReceiptPreviewCard(receipt_, receiptTexts(window),
                                   *container_.read(printEnvironmentProvider).assets, preview_));
    auto* previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(side.left(), 12, side.right(), 0);
    previewRow->addWidget(preview_);
    v->addLayout(previewRow);

    auto* actionsRow = new QHBoxLayout;
    actionsRow->setContentsMargins(side.left(), 14, side.right(), 0);
    actionsRow->addWidget(buildActions());
    v->addLayout(actionsRow);

    window->installEventFilter(this);
    relayout();
    rebuild();
    show();
    raise();
    setFocus();
}

SaleReceiptSheet::~SaleReceiptSheet() {
    if (!finished_) {
        finished_ = true;
        closed_.finish();
    }
}

QWidget* SaleReceiptSheet::buildHeader() {
    const AppColorScheme& cs = activeAppTheme().colorScheme;
    const AppLocalizations& t = receiptTexts(window_);
    auto* header = new QFrame(panel_);
    header->setObjectName(QStringLiteral("receiptSuccessHeader"));
    header->setStyleSheet(
        QStringLiteral("#receiptSuccessHeader { border-top-left-radius: 28px;"
                       " border-top-right-radius: 28px; background: qlineargradient("
                       "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(cs.primaryContainer.name(), cs.secondaryContainer.name()));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(20, 18, 12, 16);
    h->setSpacing(14);

    auto* badge = new QLabel(QStringLiteral("✓"), header);
    badge->setObjectName(QStringLiteral("receiptSuccessBadge"));
    badge->setFixedSize(46, 46);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 23px;"
                                        " font-size: 24px; font-weight: 700; }")
                             .arg(cs.primary.name(), cs.onPrimary.name()));
    h->addWidget(badge, 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(
        textLabel(t.saleComplete(), header, 16, 700, cs.onPrimaryContainer, "receiptSheetTitle"));
    auto* number =
        textLabel(QString(), header, 13, 400, cs.onPrimaryContainer, "receiptSheetSaleLine");
    const QString line = QStringLiteral("#") + formatSaleIdForDisplay(saleNumber_) +
                         QStringLiteral(" · ") + receipt_.business.name;
    number->setText(number->fontMetrics().elidedText(line, Qt::ElideRight, 360));
    number->setToolTip(plainToolTip(line));
    col->addWidget(number);
    col->addWidget(textLabel(receipt_.formatCurrency(receipt_.total), header, 26, 800,
                             cs.onPrimaryContainer, "receiptSheetTotal"));
    h->addLayout(col, 1);

    closeButton_ = new QToolButton(header);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setText(QStringLiteral("✕"));
    closeButton_->setToolTip(t.close());
    closeButton_->setAccessibleName(t.close());
    closeButton_->setAutoRaise(true);
    QObject::connect(closeButton_, &QToolButton::clicked, this, [this] { close(); });
    h->addWidget(closeButton_, 0, Qt::AlignTop);
    return header;
}

QWidget* SaleReceiptSheet::buildActions() {
    const AppLocalizations& t = receiptTexts(window_);
    auto* box = new QWidget(panel_);
    box->setObjectName(QStringLiteral("receiptActions"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    banner_ = new QFrame(box);
    banner_->setObjectName(QStringLiteral("printerStatusBanner"));
    auto* bh = new QHBoxLayout(banner_);
    bh->setContentsMargins(12, 10, 12, 10);
    bh->setSpacing(10);
    bannerText_ = textLabel(QString(), banner_, 13, 600, activeAppTheme().colorScheme.onSurface,
                            "printerStatusText");
    bannerText_->setWordWrap(true);
    bh->addWidget(bannerText_, 1);
    v->addWidget(banner_);
    v->addSpacing(10);

    printButton_ = new QPushButton(t.printReceipt(), box);
    printButton_->setObjectName(QStringLiteral("printReceiptButton"));
    setButtonVariant(printButton_, AppButtonVariant::filled);
    QObject::connect(printButton_, &QPushButton::clicked, this, [this] { directPrint(); });
    v->addWidget(printButton_);
    v->addSpacing(8);

    devicePrintButton_ = new QPushButton(t.printReceiptDevicePrint(), box);
    devicePrintButton_->setObjectName(QStringLiteral("devicePrintButton"));
    setButtonVariant(devicePrintButton_, AppButtonVariant::outlined);
    QObject::connect(devicePrintButton_, &QPushButton::clicked, this, [this] { systemPrint(); });
    v->addWidget(devicePrintButton_);
    v->addSpacing(4);

    auto* row = new QHBoxLayout;
    shareButton_ = new QPushButton(t.sharePdf(), box);
    shareButton_->setObjectName(QStringLiteral("sharePdfButton"));
    setButtonVariant(shareButton_, AppButtonVariant::text);
    QObject::connect(shareButton_, &QPushButton::clicked, this, [this] { share(); });
    doneButton_ = new QPushButton(t.done(), box);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    setButtonVariant(doneButton_, AppButtonVariant::text);
    QObject::connect(doneButton_, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(shareButton_, 1);
    row->addWidget(doneButton_, 1);
    v->addLayout(row);
    return box;
}

void SaleReceiptSheet::rebuild() {
    const AppLocalizations& t = receiptTexts(window_);
    const AppColorScheme& cs = activeAppTheme().colorScheme;
    const bool idle = !inProgress_.has_value();
    for (QPushButton* b : {printButton_, devicePrintButton_, shareButton_, doneButton_})
        b->setEnabled(idle);
    printButton_->setText(inProgress_ == Action::directPrint ? t.printing() : t.printReceipt());
    devicePrintButton_->setText(inProgress_ == Action::systemPrint ? t.printing()
                                                                   : t.printReceiptDevicePrint());
    shareButton_->setText(inProgress_ == Action::share ? t.preparingPdf() : t.sharePdf());

    const bool printing = inProgress_ == Action::directPrint;
    banner_->setVisible(printing || lastPrintSucceeded_.has_value());
    if (!banner_->isVisibleTo(this) && !(printing || lastPrintSucceeded_)) return;
    const QString printer = receiptPrinterLabel(settings_, t.printer());
    QString text;
    QColor box;
    if (printing) {
        text = t.printingReceiptToPrinter(printer);
        box = cs.primaryContainer;
    } else if (lastPrintSucceeded_.value_or(false)) {
        text = QStringLiteral("✓ ") + t.receiptSentToNamedPrinter(printer);
        box = cs.primaryContainer;
    } else {
        text = QStringLiteral("⚠ ") + t.couldNotPrintToNamedPrinter(printer);
        box = cs.errorContainer;
    }
    bannerText_->setText(text);
    banner_->setAccessibleName(text);
    banner_->setStyleSheet(
        QStringLiteral("#printerStatusBanner { background: %1; border-radius: 12px; }")
            .arg(box.name()));
    // Announced as a live region.
    QAccessibleEvent announce(banner_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announce);
}

void SaleReceiptSheet::relayout() {
    if (!window_) return;
    setGeometry(window_->rect());
    preview_->setMaximumHeight(receiptPreviewMaxHeight(window_->height()));
    const int width = std::min(window_->width(), 720);
    const int height = std::min(panel_->sizeHint().height(), window_->height());
    panel_->setGeometry((window_->width() - width) / 2, window_->height() - height, width, height);
}

bool SaleReceiptSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) relayout();
    if (watched == panel_) {
        if (event->type() == QEvent::MouseButtonPress)
            dragStartY_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        if (event->type() == QEvent::MouseButtonRelease && dragStartY_ >= 0) {
            const int dy =
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - dragStartY_;
            dragStartY_ = -1;
            if (dy > kDragToClose) close();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SaleReceiptSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

void SaleReceiptSheet::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void SaleReceiptSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) return close();
    QWidget::keyPressEvent(event);
}

void SaleReceiptSheet::close() {
    if (finished_) return;
    finished_ = true;
    hide();
    closed_.finish();
    deleteLater();
}

void SaleReceiptSheet::directPrint() {
    if (inProgress_) return;
    inProgress_ = Action::directPrint;
    lastPrintSucceeded_.reset();
    rebuild();
    whenFinished(printReceiptWithSelectedPrinterOrNotify(this, container_, receipt_, settings_),
                 this, [this](QFuture<ReceiptPrintResult> done) {
                     inProgress_.reset();
                     try {
                         lastPrintSucceeded_ = done.result().printed;
                     } catch (...) {
                         lastPrintSucceeded_ = false;
                     }
                     rebuild();
                 });
}

void SaleReceiptSheet::run(Action action, const std::function<QFuture<void>()>& work) {
    if (inProgress_) return;
    inProgress_ = action;
    rebuild();
    QFuture<void> future;
    try {
        future = work();
    } catch (...) {
        inProgress_.reset();
        rebuild();
        throw;
    }
    // The work reports its own failures; either way the sheet is ready for the next action.
    whenFinished(future, this, [this](QFuture<void>) {
        inProgress_.reset();
        rebuild();
    });
}

void SaleReceiptSheet::systemPrint() {
    run(Action::systemPrint,
        [this] { return printReceiptPdfOrNotify(this, container_, receipt_); });
}

void SaleReceiptSheet::share() {
    const QString fileName =
        safeShareFileName(QStringLiteral("receipt_sale_") + saleNumber_ + QStringLiteral(".pdf"));
    const QString subject = QStringLiteral("Receipt · ") + receipt_.business.name +
                            QStringLiteral(" · Sale #") + formatSaleIdForDisplay(saleNumber_);
    run(Action::share, [this, fileName, subject] {
        return shareReceiptPdfOrNotify(this, container_, fileName, receipt_, subject);
    });
}

QFuture<void> showSaleReceiptSheet(QWidget* context, ProviderContainer& container,
                                   const ReceiptData& receipt, const QString& saleNumber) {
    const PrinterSettings settings = readPrinterSettings(*container.read(preferencesStoreProvider));
    if (!context || !context->window()) return QtFuture::makeReadyFuture();
    auto* sheet = new SaleReceiptSheet(context->window(), container, receipt, saleNumber, settings);
    return sheet->closed();
}
