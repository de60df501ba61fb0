#include "features/sales/presentation/register/barcode_scan_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"

BarcodeScanScreen::BarcodeScanScreen(QWidget* host, const BusinessEntity&) : OverlayPage(host) {
    setObjectName(QStringLiteral("barcodeScanScreen"));
    const AppLocalizations& t = registerTexts(host);
    const RegisterPalette p = registerPalette();
    setStyleSheet(QStringLiteral("#barcodeScanScreen { background: %1; }").arg(p.surface.name()));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("scanBackButton"));
    back_->setArrowType(Qt::LeftArrow);
    back_->setAutoRaise(true);
    back_->setToolTip(t.close());
    back_->setAccessibleName(t.close());
    connect(back_, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(back_);
    bar->addWidget(makeLabel(t.scanBarcode(), registerTextTheme().titleLarge, this, QColor()), 1);
    root->addLayout(bar);
    QLabel* message =
        makeLabel(t.barcodeNeedsCameraDevice(), registerTextTheme().bodyLarge, this, QColor());
    message->setObjectName(QStringLiteral("scanMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    root->addWidget(message, 1);
    show();
    setFocus();
}

void BarcodeScanScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        return;
    }
    OverlayPage::keyPressEvent(event);
}
