/*
 * Builds one card of the cart panel and fills it with whatever cart line it is given. The
 * constructor lays out the widgets once, and setLine then overwrites what they show, so one tile
 * can stand for different lines during its life. Clicks leave either through the callbacks given
 * to the constructor or, as CartPanel does it, through connections made from outside to buttons
 * found by object name. Those names and the stored product id are therefore what the panel relies
 * on.
 */
#include "features/sales/presentation/register/cart_line_tile.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/money_format.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "shared/plain_tool_tip.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {

// The 32 x 32 quantity button: filled for +, tonal for -.
QToolButton* quantityButton(const AppColorScheme& p, AppIcon glyph, bool filled,
                            const QString& name) {
    // Made without a parent: the tile becomes its parent once the row holding it is added to the
    // tile's column layout.
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(appIcon(glyph, filled ? p.onPrimary : p.onPrimaryContainer, 18));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    // The focus rule draws a border only while the button has keyboard focus, since the normal
    // state has none.
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; "
                       "border-radius: 8px; }"
                       "QToolButton:focus { border: 2px solid %2; }")
            .arg((filled ? p.primary : p.primaryContainer).name(), p.onSurface.name()));
    return button;
}

}  // namespace

CartLineTile::CartLineTile(const AppTheme& theme, std::function<void()> onPlus,
                           std::function<void()> onMinus, std::function<void()> onRemove,
                           QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("cartLineTile"));
    markAsCard(this);
    const AppColorScheme& p = theme.colorScheme;
    const AppTextTheme& text = theme.textTheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    // A long name ends in an ellipsis; the line total beside it is never squeezed.
    name_ = new ElidedLabel(this);
    name_->setFont(text.titleSmall.font(name_->font()));
    name_->setObjectName(QStringLiteral("cartLineName"));
    name_->setMinimumWidth(40);
    total_ = makeLabel(QString(), text.titleSmall, this, QColor());
    // With the Minimum policy the size hint is also the smallest width, so in a narrow tile it is
    // the name that gives way.
    total_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    total_->setObjectName(QStringLiteral("cartLineTotal"));
    top->addWidget(name_, 1);
    top->addWidget(total_);
    column->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    unitPrice_ = makeLabel(QString(), text.bodySmall, this, p.onSurfaceVariant);
    unitPrice_->setObjectName(QStringLiteral("cartLineUnitPrice"));
    alignByLayoutDirection(unitPrice_);
    bottom->addWidget(unitPrice_, 1);
    // CartPanel::refreshLines looks up minus, plus and remove by these object names; a renamed
    // button would no longer be found there.
    minus_ = quantityButton(p, AppIcon::remove, false, QStringLiteral("cartLineMinus"));
    plus_ = quantityButton(p, AppIcon::add, true, QStringLiteral("cartLinePlus"));
    quantity_ = new QLabel(this);
    quantity_->setObjectName(QStringLiteral("cartLineQuantity"));
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 6px;").arg(p.outlineVariant.name()));
    remove_ = makeIconButton(AppIcon::deleteOutline, QString(), p.error, 20, this);
    remove_->setObjectName(QStringLiteral("cartLineRemove"));
    bottom->addWidget(minus_);
    bottom->addWidget(quantity_);
    bottom->addWidget(plus_);
    bottom->addWidget(remove_);
    column->addLayout(bottom);
    // An empty function tests false and leaves its button unconnected. CartPanel passes three
    // empty ones and connects the buttons itself.
    if (onPlus) connect(plus_, &QToolButton::clicked, this, std::move(onPlus));
    if (onMinus) connect(minus_, &QToolButton::clicked, this, std::move(onMinus));
    if (onRemove) connect(remove_, &QToolButton::clicked, this, std::move(onRemove));
    retranslate();
}

// The tile does not listen for language changes; CartPanel::retranslate calls this for each tile
// it holds.
void CartLineTile::retranslate() {
    const QString text = registerTexts(this).removeLine();
    remove_->setToolTip(text);
    remove_->setAccessibleName(text);
}

// Replaces everything that depends on the line, so nothing of an earlier line stays behind when
// the tile is reused. The texts are formatted here; whether + is enabled is decided by the caller,
// who knows the stock.
void CartLineTile::setLine(const CartLine& line, const QString& currency, bool plusEnabled,
                           bool touch) {
    // Click handlers read this id at the moment of the click, so it has to change together with
    // the texts.
    productId_ = line.productId;
    setProperty("productId", line.productId);
    name_->setText(line.name);
    name_->setToolTip(plainToolTip(line.name));
    // The line total is counted in minor units and is converted before formatting; the unit price
    // goes to formatMoney as it is.
    total_->setText(formatMoney(currency, fromMinorUnits(line.lineTotalMinor())));
    unitPrice_->setText(formatMoney(currency, line.unitPrice) + QStringLiteral(" x"));
    quantity_->setText(QString::number(line.quantity));
    const int box = touch ? 40 : 34;
    quantity_->setFixedSize(box, 30);
    remove_->setFixedSize(touch ? 40 : 34, touch ? 40 : 34);
    plus_->setEnabled(plusEnabled);
    // The presence of the effect records whether + is faded now. It is created only on the change
    // to disabled and dropped only on the change back, so repeated calls in the same state do
    // nothing.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(plus_->graphicsEffect());
    if (!plusEnabled && !effect) {
        effect = new QGraphicsOpacityEffect(plus_);
        effect->setOpacity(0.45);
        plus_->setGraphicsEffect(effect);
    } else if (plusEnabled && effect) {
        // Setting a null effect also deletes the old one, which the button owns.
        plus_->setGraphicsEffect(nullptr);
    }
}
