/*
 * Shows a CartPanel in a sheet at the bottom of a dimmed page and reports once how it was closed.
 * Checkout ends it with true; a press outside the sheet, Escape, Back or a downward drag of the
 * handle ends it with false. These ways all meet in finish, and the destructor reports false if
 * none was taken.
 */
#include "features/sales/presentation/register/cart_sheet.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "features/sales/presentation/register/cart_panel.h"
#include "shared/layout_breakpoints.h"
#include "ui/theme/app_theme_provider.h"

namespace {
constexpr int kDragCloseDistance = 80;
}

CartSheet::CartSheet(QWidget* host, ProviderContainer& container, const BusinessEntity& business,
                     std::function<void(bool)> onClosed)
    : OverlayPage(host), onClosed_(std::move(onClosed)) {
    setObjectName(QStringLiteral("cartSheet"));
    const AppColorScheme p = container.read(appThemeProvider).colorScheme;
    sheet_ = new QFrame(this);
    sheet_->setObjectName(QStringLiteral("cartSheetBody"));
    sheet_->setStyleSheet(QStringLiteral("#cartSheetBody { background: %1; border-top-left-radius: "
                                         "20px; border-top-right-radius: 20px; }")
                              .arg(p.surface.name()));
    auto* layout = new QVBoxLayout(sheet_);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    handle_ = new QWidget(sheet_);
    handle_->setObjectName(QStringLiteral("cartSheetHandle"));
    handle_->setFixedSize(40, 4);
    handle_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(p.outlineVariant.name()));
    // Mouse events on the handle go to that widget, so the page watches them through eventFilter.
    handle_->installEventFilter(this);
    layout->addWidget(handle_, 0, Qt::AlignHCenter);
    panel_ = new CartPanel(
        container, business, [this] { finish(true); }, sheet_);
    layout->addWidget(panel_, 1);
    relayout();
    show();
    setFocus();
}

CartSheet::~CartSheet() {
    // Covers a page destroyed without finish, so the caller still gets an answer.
    if (!finished_ && onClosed_) onClosed_(false);
}

// The flag is set before close so that a nested call returns at once. The callback is moved to a
// local first, and no member is used after close.
void CartSheet::finish(bool result) {
    if (finished_) return;
    finished_ = true;
    auto onClosed = std::move(onClosed_);
    close();
    if (onClosed) onClosed(result);
}

void CartSheet::relayout() {
    const int height = cartSheetHeight(this->height(), 0);
    // Keeps the sheet at the bottom edge: in a page 800 high, a sheet of 600 starts at 200.
    sheet_->setGeometry(0, this->height() - height, width(), height);
}

void CartSheet::mousePressEvent(QMouseEvent* event) {
    if (!sheet_->geometry().contains(event->position().toPoint())) {
        finish(false);
        return;
    }
    OverlayPage::mousePressEvent(event);
}

void CartSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        finish(false);
        return;
    }
    OverlayPage::keyPressEvent(event);
}

bool CartSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == handle_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global coordinates keep the distance independent of the handle's own position.
            dragStartY_ = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        } else if (event->type() == QEvent::MouseButtonRelease && dragStartY_ >= 0) {
            const int moved =
                int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - dragStartY_;
            dragStartY_ = -1;
            // Moving down 81 pixels closes the sheet, 80 does not; an upward drag gives a negative
            // distance.
            if (moved > kDragCloseDistance) finish(false);
        }
    }
    return OverlayPage::eventFilter(watched, event);
}

void CartSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black at alpha 82 of 255, about a third, leaves the register visible behind the sheet.
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}
