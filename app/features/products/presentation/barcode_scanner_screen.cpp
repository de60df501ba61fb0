/*
 * Shows the camera under an error text and a hint, and reports the outcome to done_ once. A
 * detection runs through onDetect() and finish(); the close button and the Escape or Back key go
 * straight to finish() with none. Closing or destroying the page in another way also reports none,
 * and reported_ is the flag these paths share so that only the first one reaches the caller.
 */
#include "features/products/presentation/barcode_scanner_screen.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lifecycle/app_lifecycle_observer.h"
#include "l10n/app_localizations.h"
#include "shared/catalogue_icons.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"

BarcodeScannerScreen::BarcodeScannerScreen(const AppTheme& theme,
                                           std::unique_ptr<CameraBarcodeScanner> scanner,
                                           std::function<void(const std::optional<QString>&)> done,
                                           QWidget* parent)
    : QWidget(parent), scanner_(std::move(scanner)), done_(std::move(done)) {
    setObjectName(QStringLiteral("barcodeScannerScreen"));
    setStyleSheet(QStringLiteral("#barcodeScannerScreen { background: black; }"));
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const AppLocalizations& t = textsFor(parent);
    const AppTextTheme& text = theme.textTheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("scannerAppBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#scannerAppBar { background: rgba(0, 0, 0, 222); }"));
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 16, 4);
    close_ = new QToolButton(bar);
    close_->setObjectName(QStringLiteral("scannerClose"));
    close_->setAutoRaise(true);
    close_->setIcon(catalogueIcon(CatalogueIcon::close, Qt::white, 24));
    close_->setIconSize(QSize(24, 24));
    close_->setToolTip(t.close());
    close_->setAccessibleName(t.close());
    connect(close_, &QToolButton::clicked, this, [this] { finish(std::nullopt); });
    row->addWidget(close_);
    QLabel* title = makeLabel(theme, t.scanBarcode(), text.titleLarge, bar);
    title->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(title, 1);
    root->addWidget(bar);

    // The camera fills the body; the error and the hint lie over it.
    auto* body = new QWidget(this);
    auto* layers = new QGridLayout(body);
    layers->setContentsMargins(0, 0, 0, 0);
    // Without a camera view the overlay alone fills the body.
    if (QWidget* view = scanner_->cameraView()) {
        view->setParent(body);
        layers->addWidget(view, 0, 0);
    }
    // Created after the view is given its parent, so it stacks above it in the shared grid cell.
    auto* overlay = new QWidget(body);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stack = new QVBoxLayout(overlay);
    stack->setContentsMargins(24, 24, 24, 24);
    // The stretches on both sides centre the error in the space above the hint.
    stack->addStretch(1);
    error_ = makeLabel(theme, QString(), text.bodyLarge, overlay);
    error_->setObjectName(QStringLiteral("scannerError"));
    error_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178);"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->hide();
    stack->addWidget(error_);
    stack->addStretch(1);
    QLabel* hint = makeLabel(theme, t.pointCameraAtBarcodeOrQr(), text.bodyLarge, overlay);
    hint->setObjectName(QStringLiteral("scannerHint"));
    hint->setStyleSheet(QStringLiteral("color: white;"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto* shadow = new QGraphicsDropShadowEffect(hint);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 200));
    hint->setGraphicsEffect(shadow);
    stack->addWidget(hint);
    layers->addWidget(overlay, 0, 0);
    root->addWidget(body, 1);

    connect(scanner_.get(), &CameraBarcodeScanner::detected, this, &BarcodeScannerScreen::onDetect);
    connect(scanner_.get(), &CameraBarcodeScanner::failed, this,
            [this](const std::optional<QString>& message, const QString& text) {
                // The scanner's message wins unless it is missing or empty.
                error_->setText(message && !message->isEmpty() ? *message : text);
                error_->show();
            });
    // Started after the connections, so a failure signalled during the start is still shown.
    scanner_->start();
}

void BarcodeScannerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Waits for the first show, when window() is the window the page appears in; the null check
    // keeps later shows from adding a second observer.
    if (lifecycle_ == nullptr && window() != nullptr) {
        // The camera rests while the app is in the background.
        lifecycle_ = new AppLifecycleObserver(
            window(),
            [this](AppLifecycleState state) {
                if (state == AppLifecycleState::paused) scanner_->setPaused(true);
                if (state == AppLifecycleState::resumed) scanner_->setPaused(false);
            },
            this);
    }
}

BarcodeScannerScreen::~BarcodeScannerScreen() {
    // Covers a page deleted without being closed, for instance along with its parent, so the
    // caller still gets an answer.
    if (!reported_ && done_) {
        reported_ = true;
        done_(std::nullopt);
    }
}

QString BarcodeScannerScreen::errorText() const {
    // isHidden() tells whether the label itself was hidden, so the error can be read even while
    // the page is not on screen.
    return error_->isHidden() ? QString() : error_->text();
}

std::optional<QString> BarcodeScannerScreen::firstCode(const QList<ScannedBarcode>& barcodes) {
    for (const ScannedBarcode& barcode : barcodes) {
        // The display value stands in only for a missing raw value, not for a blank one. A blank
        // value moves on to the next barcode, and " 123 " is returned as "123".
        const std::optional<QString>& value =
            barcode.rawValue ? barcode.rawValue : barcode.displayValue;
        if (!value) continue;
        const QString trimmed = value->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

void BarcodeScannerScreen::onDetect(const QList<ScannedBarcode>& barcodes) {
    // Later detections are ignored once a code was taken; a detection with no usable code leaves
    // the flag clear and scanning goes on.
    if (handled_) return;
    const std::optional<QString> code = firstCode(barcodes);
    if (!code) return;
    handled_ = true;
    finish(code);
}

void BarcodeScannerScreen::finish(const std::optional<QString>& code) {
    if (!reported_) {
        // Set before the callback, so a close() made from within it does not report again.
        reported_ = true;
        if (done_) done_(code);
    }
    close();
}

void BarcodeScannerScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BarcodeScannerScreen::closeEvent(QCloseEvent* event) {
    if (!reported_) {
        reported_ = true;
        if (done_) done_(std::nullopt);
    }
    QWidget::closeEvent(event);
}

void openBarcodeScanner(const AppTheme& theme, QWidget* from,
                        const std::function<std::unique_ptr<CameraBarcodeScanner>()>& factory,
                        std::function<void(const std::optional<QString>&)> done) {
    std::unique_ptr<CameraBarcodeScanner> scanner =
        factory ? factory() : desktopCameraBarcodeScanner();
    // The page owns the scanner from here and is made as a child of the window, not of the widget
    // that opened it.
    auto* page =
        new BarcodeScannerScreen(theme, std::move(scanner), std::move(done), from->window());
    pushPage(from, page);
}
