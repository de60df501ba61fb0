/*
 * Shows products as a grid of painted cards and reports presses on them. The model supplies the
 * products with their categories, currency and updating marks, the delegate paints each card, and
 * the view sizes the cells and turns left-button releases into callbacks. Painting and hit testing
 * take their boxes from the same ProductCardGeometry::of, so both must pass it the same pill
 * width. The grid does not change a product itself: the availability callback gets the wanted
 * state, and the card follows once the model is given new rows. The delegate then fades the pill
 * from the state it last painted.
 */
#include "features/products/presentation/product_list_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/assets/product_image_pixmap.h"
#include "core/utils/money_format.h"
#include "features/products/domain/product_catalog_filter.h"
#include "features/products/domain/product_stock_label.h"
#include "l10n/app_localizations.h"
#include "shared/card_grid_view.h"
#include "shared/catalogue_icons.h"
#include "shared/category_icon.h"
#include "shared/product_image_tile.h"
#include "shared/ui_motion.h"
#include "shared/ui_support.h"
#include "ui/theme/apply_app_theme.h"

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

// The products and the rows to show are swapped inside one reset, so a view cannot read new rows
// against the old products. The product list is shared and const, so passing it on copies no
// product. A reset also makes views drop their old indexes.
void ProductListModel::setRows(std::shared_ptr<const std::vector<ProductEntity>> all,
                               std::vector<int> rows) {
    beginResetModel();
    all_ = std::move(all);
    rows_ = std::move(rows);
    endResetModel();
}

// Rebuilds the lookup by id; if two categories share an id, emplace keeps the first. Pointers
// handed out earlier by categoryOf() are dead after this call.
void ProductListModel::setCategories(const std::vector<CategoryEntity>& categories) {
    categories_.clear();
    for (const CategoryEntity& category : categories) categories_.emplace(category.id, category);
    // An empty model has no first or last row to name: rowCount() - 1 would be -1, which gives an
    // invalid index. The same guard stands in the setters below.
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

// The price on every card depends on the currency, so a real change marks all rows as changed,
// while setting the same value again costs no repaint.
void ProductListModel::setCurrency(const QString& currency) {
    if (currency == currency_) return;
    currency_ = currency;
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void ProductListModel::setRestaurant(bool restaurant) {
    if (restaurant == restaurant_) return;
    restaurant_ = restaurant;
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

// Replaces the whole set, so an id missing from `ids` stops being marked as updating. All rows are
// announced, since the set does not tell which ones differ.
void ProductListModel::setUpdating(const QSet<QString>& ids) {
    updating_ = ids;
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

// Returns null both for a product without a category and for one whose category id is not in the
// list, for example while the categories have not arrived. The pointer leads into `categories_`
// and must not be kept past the next setCategories().
const CategoryEntity* ProductListModel::categoryOf(const ProductEntity& product) const {
    if (!product.categoryId) return nullptr;
    const auto it = categories_.find(*product.categoryId);
    return it == categories_.end() ? nullptr : &it->second;
}

QString ProductListModel::badgeText(const ProductEntity& product, const AppLocalizations& texts) {
    return productStockLabel(product, texts, &AppLocalizations::quantityUnits);
}

// Joins what the card shows as separate pieces into one phrase, in the order name, price, stock.
// In restaurant mode the stock part is left out, so the phrase has two parts instead of three.
QString ProductListModel::accessibleLabel(const ProductEntity& product,
                                          const AppLocalizations& texts) const {
    QStringList parts{product.name, formatMoney(currency_, product.price)};
    if (!restaurant_) parts << productStockLabel(product, texts);
    return parts.join(QStringLiteral(", "));
}

// The service flag wins: a service has no stock history even when `tracksStock` is set on it.
bool ProductListModel::hasStockHistory(const ProductEntity& product) {
    return product.tracksStock && !product.isService;
}

// A valid parent means a question about the children of a row. The list is flat, so the answer
// must be 0.
int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ProductEntity& product = productAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case ProductIdRole:
            return product.id;
        case UpdatingRole:
            return isUpdating(product.id);
        case Qt::AccessibleTextRole:
            // The model has no widget to take the language from, so it asks for the texts with
            // none.
            return accessibleLabel(product, textsFor(nullptr));
        default:
            return {};
    }
}

// Lays the card out left to right first and mirrors it at the end. With an inner width of 300 the
// text column starts 96 + 12 = 108 px in and is 192 px wide, and the name gets 192 - 36 = 156 px,
// which ends 4 px before the menu box. The lower limits of 40 and 20 keep widths positive in a
// very narrow cell, where boxes may then overlap.
ProductCardGeometry ProductCardGeometry::of(const QRect& cell, Qt::LayoutDirection direction,
                                            qreal pillWidth) {
    ProductCardGeometry g;
    g.direction = direction;
    const qreal half = ProductListGridView::kSpacing / 2.0;
    // Each cell gives up half the spacing on every side, so two neighbouring cards end up one full
    // spacing apart.
    g.card = QRectF(cell).adjusted(half, half, -half, -half);
    const QRectF inner = g.card.adjusted(10, 10, -10, -10);
    g.image = QRectF(inner.left(), inner.top(), 96, inner.height());
    const qreal x = g.image.right() + 12;
    const qreal width = std::max<qreal>(40, inner.right() - x);
    g.menu = QRectF(inner.right() - 32, inner.top() - 4, 36, 36);
    g.name = QRectF(x, inner.top(), std::max<qreal>(20, width - 36), 40);
    // The badge takes what its words need from the right of this row, the category the rest.
    g.categoryRow = QRectF(x, g.name.bottom() + 4, width, 24);
    // The badge box is the full row here; paint() narrows it once the label has been measured.
    g.badge = g.categoryRow;
    // Never wider than half the row, so the price keeps room beside it.
    const qreal pill =
        std::clamp<qreal>(pillWidth, kPillMinWidth, std::max(kPillMinWidth, width / 2));
    g.pill = QRectF(inner.right() - pill, inner.bottom() - 28, pill, 28);
    // The area that answers a press is larger than the drawn pill: 12 px wider and 28 + 20 + 24 =
    // 72 px tall.
    g.pillTarget = g.pill.adjusted(-8, -20, 4, 24);
    g.price = QRectF(x, inner.bottom() - 28, std::max<qreal>(20, g.pill.left() - x - 8), 28);
    if (direction == Qt::RightToLeft) {
        // A box from a to b lands at axis - b. In a card from 0 to 300 the image from 10 to 106
        // moves to 194 to 290. A box added to this struct must join the list below, or it stays on
        // the left side in right-to-left layouts; the card itself is its own mirror image.
        const qreal axis = g.card.left() + g.card.right();
        for (QRectF* r : {&g.image, &g.name, &g.menu, &g.categoryRow, &g.badge, &g.price, &g.pill,
                          &g.pillTarget})
            r->moveLeft(axis - r->right());
    }
    return g;
}

// Cuts a piece out of a box, measured from the side where reading starts. For a box from 0 to 100,
// an offset of 20 and a width of 16, the piece starts at 20 left to right and at 100 - 20 - 16 =
// 64 right to left.
QRectF ProductCardGeometry::fromStart(const QRectF& box, qreal offset, qreal width) const {
    if (direction == Qt::RightToLeft)
        return QRectF(box.right() - offset - width, box.top(), width, box.height());
    return QRectF(box.left() + offset, box.top(), width, box.height());
}

namespace {

// Where the pill's words begin: after 8 px, the 16 px icon and a gap.
constexpr qreal kPillTextStart = 26;

void drawElided(QPainter& p, const QRectF& rect, const QString& text, int flags) {
    p.drawText(rect, flags, QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, rect.width()));
}

// Two lines at most, the second cut with an ellipsis.
QString twoLines(const QString& text, const QFontMetricsF& metrics, const QRectF& rect) {
    // The half pixel absorbs rounding in the font metrics, so a text that just fits is not cut.
    // The limit is the height of the box, not a count of lines.
    if (metrics.boundingRect(rect, Qt::TextWordWrap, text).height() <= rect.height() + 0.5) {
        return text;
    }
    // Binary search for the longest start of the text that still fits with the ellipsis added.
    // Lengths above `hi` are known not to fit, and `lo` is the longest one found to fit so far, or
    // 0.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // Rounded up so that the search moves on: with lo 3 and hi 4 this gives 4, while rounding
        // down would give 3 again and the loop would not end.
        const int mid = (lo + hi + 1) / 2;
        const QString candidate = text.left(mid) + QStringLiteral("…");
        if (metrics.boundingRect(rect, Qt::TextWordWrap, candidate).height() <=
            rect.height() + 0.5) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return text.left(lo) + QStringLiteral("…");
}

}  // namespace

// Paints one card from back to front: ground, image, name and menu, badge and category, then price
// and pill. The cast to ProductListModel is unchecked, so the view must use that model directly,
// without a proxy in between. The theme is brought up to date first because the pill's width is
// measured with its fonts.
void ProductListCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    adoptAppliedTheme(theme_, madeIn_);
    const auto* model = static_cast<const ProductListModel*>(index.model());
    const ProductEntity& product = model->productAt(index.row());
    const AppColorScheme& c = theme_.colorScheme;
    const AppTextTheme& text = theme_.textTheme;
    const AppLocalizations& texts = textsFor(option.widget);
    const ProductCardGeometry g =
        ProductCardGeometry::of(option.rect, option.direction, pillWidth(option.font, texts));
    const bool rtl = option.direction == Qt::RightToLeft;
    // The texts keep to the start side of their boxes, whatever the direction of the text.
    const int start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const bool available = product.isAvailable;
    const CategoryEntity* category = model->categoryOf(product);
    const std::optional<QString> iconKey =
        category ? std::optional<QString>(category->iconName) : std::nullopt;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QPen(hovered ? c.primary : c.outlineVariant, 1));
    painter->setBrush(available ? theme_.cardColor : c.surfaceContainerHigh);
    painter->drawRoundedRect(g.card, 16, 16);

    // Image tile, or the category's icon.
    QPainterPath clip;
    clip.addRoundedRect(g.image, 12, 12);
    painter->fillPath(clip, c.surfaceContainer);
    paintProductImageTile(*painter, g.image, product.image, categoryAppIcon(iconKey),
                          withOpacity(c.primary, 0.75));
    // The veil goes on after the image, so the picture of an unavailable product looks faded;
    // painted before, it would be hidden under the picture.
    if (!available) painter->fillPath(clip, withOpacity(c.surface, 0.55));

    // Name and the menu button.
    QFont nameFont = text.titleSmall.font(option.font);
    nameFont.setWeight(QFont::Bold);
    painter->setFont(nameFont);
    painter->setPen(available ? c.onSurface : c.onSurfaceVariant);
    QTextOption wrap(Qt::Alignment(start | Qt::AlignTop));
    wrap.setTextDirection(option.direction);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(g.name, twoLines(product.name, QFontMetricsF(nameFont), g.name), wrap);
    paintCatalogueIcon(*painter, g.menu.adjusted(8, 8, -8, -8), CatalogueIcon::more,
                       c.onSurfaceVariant);

    // Stock badge at the end of the row, then the category in the room before it.
    QFont small = text.bodySmall.font(option.font);
    painter->setFont(small);
    qreal badgeRoom = g.badge.width();  // the row's room before the badge
    // In restaurant mode a product that neither tracks stock nor is a service gets no badge, and
    // the category then has the whole row.
    if (!model->restaurant() || product.tracksStock || product.isService) {
        const bool out = product_catalog::isOutOfStock(product) && !product.isService;
        CatalogueIcon icon = CatalogueIcon::inventory;
        QColor fg = c.onSurfaceVariant, bg = c.surfaceContainerHigh;
        // Services are tested first, so one with `tracksStock` set still gets the service look.
        // The error colours are left to tracked products that are out of stock.
        if (product.isService) {
            icon = CatalogueIcon::services;
            fg = c.onSecondaryContainer;
            bg = c.secondaryContainer;
        } else if (product.tracksStock) {
            icon = CatalogueIcon::layers;
            if (out) {
                fg = c.onErrorContainer;
                bg = c.errorContainer;
            }
        }
        const QString label = ProductListModel::badgeText(product, texts);
        const QFontMetricsF metrics(small);
        // The 24 px before the label hold the icon (6 + 14) and a gap, and 8 px follow it. In a
        // row of 192 px a label of 60 px gives a badge of 92 px; one of 150 px would need 182 px,
        // is held to 0.7 * 192 = 134.4 px and gets an ellipsis.
        const qreal width =
            std::min(g.badge.width() * 0.7, metrics.horizontalAdvance(label) + 24 + 8);
        // An offset of the row's width less the badge's width pushes the badge to the far end of
        // the row in both directions.
        const QRectF badge =
            g.fromStart(g.badge.adjusted(0, 2, 0, -2), g.badge.width() - width, width);
        badgeRoom = g.badge.width() - width;
        painter->setPen(Qt::NoPen);
        painter->setBrush(bg);
        painter->drawRoundedRect(badge, 10, 10);
        paintCatalogueIcon(*painter, g.fromStart(badge, 6, 14).adjusted(0, 3, 0, -3), icon, fg);
        painter->setPen(fg);
        drawElided(*painter, g.fromStart(badge, 24, badge.width() - 30), label,
                   start | Qt::AlignVCenter);
    }
    if (category) {
        // The icon right before its label, at the start of the row.
        const QRectF icon = g.fromStart(g.categoryRow, 0, 16).adjusted(0, 4, 0, -4);
        paintAppIcon(*painter, icon, categoryAppIcon(iconKey), c.onSurfaceVariant);
        painter->setPen(c.onSurfaceVariant);
        // The category keeps 8 px clear of the badge and 20 px for its icon: beside a 92 px badge
        // in a 192 px row it has 100 - 8 - 20 = 72 px. A negative rest becomes 0.
        const QRectF room = g.fromStart(g.categoryRow, 20, std::max<qreal>(0, badgeRoom - 8 - 20));
        drawElided(*painter, room, category->name, start | Qt::AlignVCenter);
    }

    // Price, and the pill or its progress mark.
    QFont priceFont = text.titleMedium.font(option.font);
    priceFont.setWeight(QFont::Bold);
    painter->setFont(priceFont);
    painter->setPen(c.primary);
    drawElided(*painter, g.price, formatMoney(model->currency(), product.price),
               start | Qt::AlignVCenter);
    // While an update runs, the ring takes the pill's place and pillLook() is not called, so the
    // delegate still remembers the state from before. When the pill returns with a new state, it
    // fades from the old one.
    if (model->isUpdating(product.id)) {
        const QRectF ring(g.pill.center().x() - 9, g.pill.center().y() - 9, 18, 18);
        painter->setPen(QPen(c.primary, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at the top and runs 270 degrees, which leaves the upper right quarter
        // open.
        painter->drawArc(ring, 90 * 16, 270 * 16);
    } else {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const qreal look = pillLook(product, view ? view->viewport() : nullptr);
        const QColor bg =
            blendedColor(withOpacity(c.errorContainer, 0.65), QColor(0xD1, 0xFA, 0xE5), look);
        const QColor fg = blendedColor(c.onErrorContainer, QColor(0x06, 0x4E, 0x3B), look);
        painter->setPen(Qt::NoPen);
        painter->setBrush(bg);
        painter->drawRoundedRect(g.pill, 14, 14);
        paintCatalogueIcon(*painter, g.fromStart(g.pill, 8, 16).adjusted(0, 6, 0, -6),
                           available ? CatalogueIcon::check : CatalogueIcon::hidden, fg);
        painter->setFont(pillFont(option.font));
        painter->setPen(fg);
        painter->drawText(g.fromStart(g.pill, kPillTextStart, g.pill.width() - kPillTextStart - 6),
                          Qt::AlignCenter, available ? texts.on() : texts.off());
    }
    painter->restore();
}

// Gives the blend between the unavailable look (0) and the available one (1), and starts a fade
// when the product's state differs from the one last painted. A product painted for the first time
// has no earlier state, so it shows its look at once. Without a running fade the answer is the
// plain target.
qreal ProductListCardDelegate::pillLook(const ProductEntity& product, QWidget* viewport) const {
    const qreal target = product.isAvailable ? 1.0 : 0.0;
    const auto painted = paintedAvailable_.constFind(product.id);
    // Worked out before the insert below, which overwrites the remembered state; after it the two
    // would always be equal.
    const bool changed = painted != paintedAvailable_.constEnd() && *painted != product.isAvailable;
    paintedAvailable_.insert(product.id, product.isAvailable);
    auto fade = pillFades_.find(product.id);
    if (!changed) return fade == pillFades_.end() ? target : fade->look;
    if (fade == pillFades_.end()) {
        // A new fade begins at the opposite look: a product that has become available has target 1
        // and starts from 0.
        fade = pillFades_.insert(product.id, PillFade{nullptr, 1.0 - target});
        // paint() is const, but the animation needs a parent that can be changed. With the
        // delegate as parent, an animation still running is deleted along with it.
        auto* motion = new QVariantAnimation(const_cast<ProductListCardDelegate*>(this));
        fade->motion = motion;
        motion->setEasingCurve(QEasingCurve::InOutCubic);
        const QString id = product.id;
        QPointer<QWidget> view(viewport);
        // Looks the fade up by id on each step, because a reference into the hash could go stale
        // when other fades are added or removed. The viewport is held through a QPointer, since it
        // may be null or be gone before the fade ends.
        connect(motion, &QVariantAnimation::valueChanged, this,
                [this, id, view](const QVariant& value) {
                    const auto it = pillFades_.find(id);
                    if (it != pillFades_.end()) it->look = value.toReal();
                    if (view) view->update();
                });
        connect(motion, &QVariantAnimation::finished, this, [this, id, motion] {
            // Without this entry the next paint returns the plain target. The animation is the
            // sender of this signal, so it is deleted later instead of inside its own call.
            pillFades_.remove(id);
            motion->deleteLater();
        });
    }
    // A state that flips back during a fade reuses the running entry and sets out from the current
    // look: at 0.4 on the way to 1 it turns round and goes from 0.4 to 0, without a jump.
    fade->motion->setStartValue(fade->look);
    fade->motion->setEndValue(target);
    // Started once this paint is over: with motion off the blend ends at once, and its
    // repaint must not land inside this one.
    QVariantAnimation* motion = fade->motion;
    QMetaObject::invokeMethod(
        motion, [motion] { startMotion(motion, kPillMilliseconds); }, Qt::QueuedConnection);
    return fade->look;
}

// Measuring in pillWidth() and drawing in paint() both use this font; if they differed, the words
// could outgrow the pill.
QFont ProductListCardDelegate::pillFont(const QFont& base) const {
    QFont font = theme_.textTheme.labelLarge.font(base);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Measures both words and takes the longer, so the pill keeps its width when a product is switched
// on or off and the price beside it does not move.
qreal ProductListCardDelegate::pillWidth(const QFont& base, const AppLocalizations& texts) const {
    const QFontMetricsF metrics(pillFont(base));
    const qreal words =
        std::max(metrics.horizontalAdvance(texts.on()), metrics.horizontalAdvance(texts.off()));
    // The icon, the words with 3 px on either side, and 6 px to the end.
    return std::ceil(kPillTextStart + words + 6 + 6);
}

QSize ProductListCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    // In a list view the cell size is settled by updateGridForWidth(), so the hint repeats it; the
    // fixed size below serves other views.
    if (const auto* view = qobject_cast<const QListView*>(option.widget)) return view->gridSize();
    return QSize(320, ProductListGridView::kCardHeight + ProductListGridView::kSpacing);
}

// Each limit belongs to the larger count: 1100 gives three columns and 1099 gives two.
int ProductListGridView::columnsForWidth(int width) {
    if (width >= 1500) return 4;
    if (width >= 1100) return 3;
    if (width >= 720) return 2;
    return 1;
}

ProductListGridView::ProductListGridView(const AppTheme& theme, ProductListModel* model,
                                         Callbacks callbacks, QWidget* parent)
    : QListView(parent), model_(model), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("productsGrid"));
    setModel(model);
    // A view does not take ownership of its delegate, so the delegate gets the view as parent in
    // order to be deleted with it.
    setItemDelegate(new ProductListCardDelegate(theme, this));
    layOutAsCardGrid(*this);
    // The cards answer the pointer only and draw no current card, so the grid is no Tab stop
    // that the focus would vanish into; a press leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void ProductListGridView::setPageMargins(int left, int right) {
    // The cells already hold half a spacing around each card, so that much is taken off the left,
    // top and right margins to put the card edges at the asked distance. The 96 px at the bottom
    // stay clear below the viewport.
    setViewportMargins(left - kSpacing / 2, 12 - kSpacing / 2, right - kSpacing / 2, 96);
    updateGridForWidth();
}

// Picks the columns from the widget's full width, but shares out only the room left inside the
// margins. At a width of 1200 there are three columns; with 1170 px of room and a 15 px scroll
// bar, 1154 px remain and each cell gets 384.
void ProductListGridView::updateGridForWidth() {
    columns_ = columnsForWidth(width());
    // The list lays its cells out against the width beside a scroll bar whether one shows
    // or not, and wraps a cell that would reach that edge exactly.
    const int scrollBar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int available = maximumViewportSize().width() - scrollBar - 1;
    const int cell = std::max(120, available / std::max(1, columns_));
    const QSize grid(cell, kCardHeight + kSpacing);
    // Setting the grid size lays the items out again, so an unchanged size is left alone; this
    // runs on each resize.
    if (gridSize() != grid) setGridSize(grid);
}

QRect ProductListGridView::cardRect(int row) const { return visualRect(model_->index(row)); }

ProductCardGeometry ProductListGridView::cardGeometry(int row) const {
    return geometryOf(cardRect(row));
}

// Must measure the pill as paint() does, with the same font and texts, or presses would miss the
// pill that is drawn.
ProductCardGeometry ProductListGridView::geometryOf(const QRect& cell) const {
    const auto* delegate = static_cast<const ProductListCardDelegate*>(itemDelegate());
    return ProductCardGeometry::of(cell, layoutDirection(),
                                   delegate->pillWidth(font(), textsFor(this)));
}

void ProductListGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateGridForWidth();
}

// Decides what a left-button release means by where it lands: first the pill, then the menu
// button, then the rest of the card. The gaps between cards do nothing.
void ProductListGridView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    // A copy, not a reference: a callback may give the model new rows, and a reference into the
    // old ones would then dangle.
    const ProductEntity product = model_->productAt(index.row());
    const ProductCardGeometry g = geometryOf(visualRect(index));
    const QPointF at = event->position();
    if (!g.card.contains(at)) return;
    if (g.pillTarget.contains(at)) {
        // A press on the pill during an update is swallowed: it asks for no second change, and the
        // return below keeps it from counting as a tap on the card.
        if (!model_->isUpdating(product.id) && callbacks_.availability) {
            callbacks_.availability(product, !product.isAvailable);
        }
        return;
    }
    if (g.menu.contains(at)) {
        if (callbacks_.menu) {
            // The menu is anchored under the button at the corner where reading starts, in screen
            // coordinates, because the card geometry is relative to the viewport.
            const QPointF corner =
                g.direction == Qt::RightToLeft ? g.menu.bottomRight() : g.menu.bottomLeft();
            callbacks_.menu(product, viewport()->mapToGlobal(corner.toPoint()));
        }
        return;
    }
    if (callbacks_.tap) callbacks_.tap(product);
}
