/*
 * Shows a page over its host that says barcode scanning needs a device with a camera; it reads no
 * barcode itself. The constructor builds the bar and the message, fills in the texts, then shows
 * the page and takes the focus. Later changes arrive by two paths: a new language refreshes the
 * texts, and a new layout direction refreshes the back arrow.
 */
#include "features/sales/presentation/register/barcode_scan_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "shared/ui_support.h"

BarcodeScanScreen::BarcodeScanScreen(const AppTheme& theme, QWidget* host, const BusinessEntity&)
    : OverlayPage(host), theme_(theme) {
    setObjectName(QStringLiteral("barcodeScanScreen"));
    // Selecting by object name keeps the background off the child widgets.
    setStyleSheet(QStringLiteral("#barcodeScanScreen { background: %1; }")
                      .arg(theme_.colorScheme.surface.name()));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    // The usual back button: an arrow pointing to the start side, named "Back".
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("scanBackButton"));
    back_->setAutoRaise(true);
    back_->setIconSize(QSize(24, 24));
    back_->setCursor(Qt::PointingHandCursor);
    // Closes the page just as Escape does in keyPressEvent.
    connect(back_, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(back_);
    title_ = makeLabel(QString(), theme_.textTheme.titleLarge, this, QColor());
    title_->setObjectName(QStringLiteral("scanTitle"));
    alignByLayoutDirection(title_);
    bar->addWidget(title_, 1);
    root->addLayout(bar);
    message_ = makeLabel(QString(), theme_.textTheme.bodyLarge, this, QColor());
    message_->setObjectName(QStringLiteral("scanMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    root->addWidget(message_, 1);
    showBackArrow();
    onLanguageChanged(this, [this] { retranslate(); });
    retranslate();
    show();
    // Key presses go to the focused widget, so without this Escape might not reach the page.
    setFocus();
}

void BarcodeScanScreen::retranslate() {
    const AppLocalizations& t = registerTexts(this);
    back_->setToolTip(t.back());
    back_->setAccessibleName(t.back());
    title_->setText(t.scanBarcode());
    message_->setText(t.barcodeNeedsCameraDevice());
}

void BarcodeScanScreen::showBackArrow() {
    // The arrow points to the start side, which is the right in a right-to-left layout, so the
    // forward icon serves as back there.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    back_->setIcon(appIcon(rtl ? AppIcon::arrowForward : AppIcon::arrowBack,
                           theme_.colorScheme.onSurface, 24));
}

void BarcodeScanScreen::changeEvent(QEvent* event) {
    OverlayPage::changeEvent(event);
    // The icon is picked by hand for the direction and does not turn by itself, so it is chosen
    // again here.
    if (event->type() == QEvent::LayoutDirectionChange) showBackArrow();
}

void BarcodeScanScreen::keyPressEvent(QKeyEvent* event) {
    // Key_Back is the back button of Android devices; other keys are left to OverlayPage.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        return;
    }
    OverlayPage::keyPressEvent(event);
}
