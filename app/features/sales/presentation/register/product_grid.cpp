/*
 * Sizes the cells of the product grid, lays out and paints a card in each, and passes taps on
 * enabled products to a callback. The view turns the available width into a column count and a
 * cell size; the delegate's cardLayout() then divides the cell between image and texts, and
 * paint() draws by that result. Both build the same fonts and use the same gaps, so a change to
 * one has to be made in the other. Texts, currency, icon keys and the enabled state come from the
 * model.
 */
#include "features/sales/presentation/register/product_grid.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "core/utils/money_format.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/category_icon.h"
#include "shared/elided_lines_label.h"
#include "shared/layout_breakpoints.h"
#include "shared/layout_start_text.h"
#include "shared/product_image_tile.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// The least part of a card's inner height the image keeps before the name gives up its
// second line.
constexpr qreal kMinImageShare = 0.4;

}  // namespace

// Draws from top to bottom, moving y along by the gaps that cardLayout() reserved: 8 above the
// name, 2 above the price and 2 above the stock line.
void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Must come before the colours, fonts and layout are read, since all of them use theme_. The
    // two members are mutable because paint() is const.
    adoptAppliedTheme(theme_, madeIn_);
    // The cast is unchecked, so the delegate works only on a view whose model is a
    // ProductGridModel itself; a proxy model in between would break it.
    const auto* model = static_cast<const ProductGridModel*>(index.model());
    const ProductEntity& product = model->productAt(index.row());
    const bool enabled = model->isEnabled(product);
    const AppColorScheme& p = theme_.colorScheme;
    const AppTextTheme& text = theme_.textTheme;
    const AppLocalizations& texts = registerTexts(option.widget);
    const Qt::LayoutDirection direction = option.direction;
    const auto lineFlags = [direction](const QString& line) {
        return layoutAlignedTextFlags(direction, line, Qt::AlignLeading | Qt::AlignVCenter);
    };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything drawn until restore(), image and texts included.
    if (!enabled) painter->setOpacity(0.55);
    const QRectF card = cardRect(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QPen(hovered && enabled ? p.primary : p.outlineVariant, 1));
    painter->setBrush(theme_.cardColor);
    painter->drawRoundedRect(card, 16, 16);

    const bool limited = isStockLimited(product);
    // A limited product counts as out below one whole unit, so a remainder of 0.5 is shown in the
    // error colour too. Products without a stock limit are never out, whatever their quantity.
    const bool out = limited && product.stockQty < 1;
    const QString stock = model->stockText(product, texts);
    const CardLayout layout = cardLayout(option.rect, option.font, stock, out);
    const QRectF inner = layout.inner;
    const QFont nameFont = text.titleSmall.font(option.font);
    QFont priceFont = text.titleMedium.font(option.font);
    priceFont.setWeight(QFont::Bold);
    QFont stockFont = text.bodySmall.font(option.font);
    // The same weight as in cardLayout(), which elided the stock line to fit; a heavier font here
    // could overrun the width measured there.
    if (out) stockFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF priceMetrics(priceFont);
    const int nameLines = layout.nameLines;
    const qreal nameHeight = nameMetrics.lineSpacing() * nameLines;
    const qreal stockHeight = layout.stockHeight;
    const QRectF imageBox = layout.imageBox;
    QPainterPath clip;
    clip.addRoundedRect(imageBox, 12, 12);
    painter->fillPath(clip, p.surfaceContainer);
    QColor iconColor = p.primary;
    iconColor.setAlphaF(0.7);
    paintProductImageTile(*painter, imageBox, product.image,
                          categoryAppIcon(model->iconKeyFor(product)), iconColor);

    qreal y = imageBox.bottom() + 8;
    painter->setFont(nameFont);
    painter->setPen(p.onSurface);
    // The name is first fitted to two lines. If the layout grants only one, the whole name is
    // elided anew, because the first of two wrapped lines would end without a sign that more
    // follows.
    QStringList nameText = ElidedLinesLabel::fitLines(product.name, nameFont, inner.width(), 2);
    if (nameLines == 1 && nameText.size() > 1) {
        nameText = {nameMetrics.elidedText(product.name, Qt::ElideRight, inner.width())};
    }
    for (const QString& line : nameText) {
        painter->drawText(QRectF(inner.left(), y, inner.width(), nameMetrics.lineSpacing()),
                          lineFlags(line), line);
        y += nameMetrics.lineSpacing();
    }
    // Set from the reserved height and not from the lines drawn, so prices line up across a row.
    // With a line spacing of 20 and two lines reserved, a one-line name leaves y at 28 below the
    // image, and this moves it to 50.
    y = imageBox.bottom() + 8 + nameHeight + 2;

    painter->setFont(priceFont);
    painter->setPen(p.primary);
    const QString price = priceMetrics.elidedText(formatMoney(model->currency(), product.price),
                                                  Qt::ElideRight, inner.width());
    painter->drawText(QRectF(inner.left(), y, inner.width(), priceMetrics.height()),
                      lineFlags(price), price);
    y += priceMetrics.height() + 2;

    // With no stock text the card ends at the price; this early way out needs its own restore() to
    // balance the save() above.
    if (stock.isEmpty()) {
        painter->restore();
        return;
    }
    painter->setFont(stockFont);
    const QColor stockColor = out ? p.error : p.onSurfaceVariant;
    // The icon leads the line: at the right in a right-to-left window.
    const bool rtl = direction == Qt::RightToLeft;
    const bool withIcon = layout.stockIcon;
    // The 14 px icon plus a gap of 4 px, the same 18 that cardLayout() takes off the width.
    const qreal lead = withIcon ? 18 : 0;
    if (withIcon) {
        const qreal iconTop = y + (stockHeight - 14) / 2;
        const QRectF iconRect(rtl ? inner.right() - 14 : inner.left(), iconTop, 14, 14);
        paintAppIcon(*painter, iconRect, limited ? AppIcon::layers : AppIcon::miscellaneousServices,
                     stockColor);
    }
    painter->setPen(stockColor);
    const QString& stockLine = layout.stockLine;
    const QRectF stockRect(rtl ? inner.left() : inner.left() + lead, y, inner.width() - lead,
                           stockHeight);
    painter->drawText(stockRect, lineFlags(stockLine), stockLine);
    painter->restore();
}

// Takes half the spacing off each side, so two neighbouring cards end up 6 + 6 = 12 px apart.
QRectF ProductCardDelegate::cardRect(const QRect& cell) {
    return QRectF(cell).adjusted(ProductGridView::kSpacing / 2.0, ProductGridView::kSpacing / 2.0,
                                 -ProductGridView::kSpacing / 2.0,
                                 -ProductGridView::kSpacing / 2.0);
}

// Measures with theme_ as it stands and does not adopt a new theme itself; paint() does that
// first.
ProductCardDelegate::CardLayout ProductCardDelegate::cardLayout(const QRect& cell,
                                                                const QFont& base,
                                                                const QString& stock,
                                                                bool outOfStock) const {
    const AppTextTheme& text = theme_.textTheme;
    CardLayout out;
    out.inner = cardRect(cell).adjusted(10, 10, -10, -10);
    const QRectF& inner = out.inner;
    QFont priceFont = text.titleMedium.font(base);
    priceFont.setWeight(QFont::Bold);
    QFont stockFont = text.bodySmall.font(base);
    if (outOfStock) stockFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(text.titleSmall.font(base));
    const QFontMetricsF priceMetrics(priceFont);
    const QFontMetricsF stockMetrics(stockFont);
    // At least 16, so the 14 px icon keeps 1 px above and below; zero without a stock text, which
    // leaves that room to the image. Must be set before textHeightFor() runs, as the lambda reads
    // it.
    out.stockHeight = stock.isEmpty() ? 0 : std::max<qreal>(16, stockMetrics.height());
    // The texts keep their room at the foot of the card; the image takes what is left. On a
    // small card the name keeps to one line, so the image stays a tile and not a strip.
    const auto textHeightFor = [&](int nameLines) {
        return 8 + nameMetrics.lineSpacing() * nameLines + 2 + priceMetrics.height() + 2 +
               out.stockHeight;
    };
    // Example with a name line of 20, a price of 22 and a stock line of 16: two name lines need 90
    // in all. An inner height of 166 leaves 76, above 40 % (66.4), so both lines stay. At 127 only
    // 37 would be left, below 50.8, so the name gets one line and the image 57.
    out.nameLines = inner.height() - textHeightFor(2) >= inner.height() * kMinImageShare ? 2 : 1;
    out.imageBox = QRectF(inner.left(), inner.top(), inner.width(),
                          std::max<qreal>(24, inner.height() - textHeightFor(out.nameLines)));
    out.texts =
        QRectF(inner.left(), out.imageBox.bottom(), inner.width(), textHeightFor(out.nameLines));
    // The words come before the icon: when both do not fit, the icon gives way.
    out.stockIcon = stockMetrics.horizontalAdvance(stock) <= inner.width() - 18;
    out.stockLine =
        stockMetrics.elidedText(stock, Qt::ElideRight, inner.width() - (out.stockIcon ? 18 : 0));
    return out;
}

// The grid size keeps the hint equal to the cell the view has worked out; the fixed size serves
// widgets that are not a QListView.
QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (const auto* view = qobject_cast<const QListView*>(option.widget)) return view->gridSize();
    return QSize(160, 180);
}

ProductGridView::ProductGridView(const AppTheme& theme, ProductGridModel* model,
                                 std::function<void(const ProductEntity&)> onTap, QWidget* parent)
    : CardGridView(parent), model_(model) {
    setObjectName(QStringLiteral("productGrid"));
    // The callback captures this view, so the model must not ask for texts once the view is gone.
    model->setTexts([this]() -> const AppLocalizations& { return registerTexts(this); });
    setModel(model);
    setItemDelegate(new ProductCardDelegate(theme, this));
    connect(this, &QListView::clicked, this, [this, onTap](const QModelIndex& index) {
        if (!index.isValid()) return;
        const ProductEntity& product = model_->productAt(index.row());
        // A disabled card still sends clicks, so the check is made here; an empty callback is
        // allowed.
        if (model_->isEnabled(product) && onTap) onTap(product);
    });
    // Also records the column count that columnCount() returns. A width of 700 in 4 columns gives
    // cells 175 wide and int(175 / 0.88) = 198 high. Rounding down keeps a row within the width,
    // except where the minimum of 60 applies.
    setCellRule([this](int width) {
        columns_ = productGridCrossAxisCount(this);
        const int cell = std::max(60, width / std::max(1, columns_));
        return QSize(cell, int(cell / kAspect));
    });
}

// Gives the owner a way to have the cells worked out again when the window changes.
void ProductGridView::updateGeometryForWindow() { updateCells(); }
