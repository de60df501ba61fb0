/*
 * Lets the user pick one payment method from a wrapping set of self-painted tiles. A click only
 * passes the method's name to onSelect; the highlight moves when the owner calls showState with
 * the new choice. That call also sets the translated labels, so the tiles have no text until it is
 * first made. Names from the method list identify the tiles, while the localized labels are for
 * display only.
 */
#include "features/sales/presentation/register/checkout_method_grid.h"

#include <QPainter>
#include <QPushButton>

#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/flow_layout.h"
#include "shared/layout_start_text.h"

namespace {

constexpr int kTileHeight = 52;
constexpr int kMinTileWidth = 150;
constexpr int kPadding = 14;
constexpr int kIconSize = 22;
constexpr int kCheckSize = 20;
constexpr int kGap = 10;

// One method: its icon, its localized name and, when chosen, a check mark at the end.
class MethodTile : public QPushButton {
public:
    // The tile paints itself from selected_ and its text; the two dynamic properties are not read
    // in this class. WA_Hover makes Qt repaint on enter and leave, which the hover fill in
    // paintEvent depends on.
    MethodTile(const AppTheme& theme, const QString& method, QWidget* parent)
        : QPushButton(parent), theme_(theme), method_(method) {
        setObjectName(QStringLiteral("methodTile"));
        setProperty("methodName", method);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kTileHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void showState(const QString& label, bool selected) {
        setText(label);
        setAccessibleName(label);
        setProperty("selected", selected);
        selected_ = selected;
        // The selected label is bold and may be wider, so the layout must ask for the size again
        // even when the text stayed the same.
        updateGeometry();
        update();
    }

    // Room for the check mark is counted even on an unselected tile. The fixed parts add up to 14
    // * 2 + 22 + 10 + 10 + 20 = 90, so a 40 px label gives 130 and is raised to 150, while a 100
    // px label gives 190.
    QSize sizeHint() const override {
        const int text = QFontMetrics(labelFont()).horizontalAdvance(this->text());
        return QSize(
            std::max(kMinTileWidth, kPadding * 2 + kIconSize + kGap + text + kGap + kCheckSize),
            kTileHeight);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme& p = theme_.colorScheme;
        const qreal border = selected_ ? 2 : 1;
        // A pen is centred on its path, so the box is inset by half the pen's width to keep the
        // frame inside the tile.
        const QRectF box =
            QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.setPen(QPen(selected_ ? p.primary : p.outlineVariant, border));
        painter.setBrush(selected_ ? p.primaryContainer
                                   : (underMouse() ? p.surfaceContainer : QColor(Qt::transparent)));
        painter.drawRoundedRect(box, 12, 12);

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Places a box of `width` at `offset` from the start side.
        auto fromStart = [&](qreal offset, qreal width, qreal size) {
            // In a 190 px tile the icon starts at x = 14 from left to right, and at 190 - 14 - 22
            // = 154 from right to left.
            const qreal x = rtl ? this->width() - offset - width : offset;
            return QRectF(x, (height() - size) / 2.0, width, size);
        };
        paintAppIcon(painter, fromStart(kPadding, kIconSize, kIconSize),
                     paymentMethodGlyph(method_), selected_ ? p.primary : p.onSurfaceVariant);
        const qreal textStart = kPadding + kIconSize + kGap;
        // At 190 px the label gets 190 - 46 - 14 = 130, or 100 when the check mark takes its 30.
        // Longer text is elided.
        const qreal textWidth =
            width() - textStart - kPadding - (selected_ ? kCheckSize + kGap : 0);
        painter.setFont(labelFont());
        painter.setPen(selected_ ? p.onPrimaryContainer : p.onSurface);
        const QString shown =
            QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, textWidth);
        painter.drawText(
            fromStart(textStart, textWidth, height()),
            layoutAlignedTextFlags(layoutDirection(), shown, Qt::AlignLeading | Qt::AlignVCenter),
            shown);
        if (selected_) {
            paintAppIcon(painter,
                         fromStart(width() - kPadding - kCheckSize, kCheckSize, kCheckSize),
                         AppIcon::checkCircle, p.primary);
        }
    }

private:
    // Used for both measuring and painting, so that sizeHint reserves the width the drawn weight
    // needs.
    QFont labelFont() const {
        QFont font = theme_.textTheme.titleSmall.font(this->font());
        font.setWeight(selected_ ? QFont::Bold : QFont::Medium);
        return font;
    }

    AppTheme theme_;
    QString method_;
    bool selected_ = false;
};

}  // namespace

CheckoutMethodGrid::CheckoutMethodGrid(const AppTheme& theme, const QStringList& methods,
                                       std::function<void(const QString&)> onSelect,
                                       QWidget* parent)
    : QWidget(parent), methods_(methods) {
    setObjectName(QStringLiteral("methodGrid"));
    auto* layout = new FlowLayout(this, 10);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& name : methods_) {
        auto* tile = new MethodTile(theme, name, this);
        // The name is captured by value because the callback outlives the loop.
        connect(tile, &QPushButton::clicked, this, [onSelect, name] { onSelect(name); });
        layout->addWidget(tile);
        tiles_.push_back(tile);
    }
}

void CheckoutMethodGrid::showState(const QString& selectedMethod) {
    const AppLocalizations& t = registerTexts(this);
    // tiles_ and methods_ share their indexes: the constructor adds one tile per method, in order,
    // and neither list changes afterwards.
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const QString& name = methods_[int(i)];
        // The cast holds because the constructor stores only MethodTile objects. A selectedMethod
        // that matches no name leaves every tile unselected.
        static_cast<MethodTile*>(tiles_[i])->showState(localizedPaymentMethodName(t, name),
                                                       name == selectedMethod);
    }
}
