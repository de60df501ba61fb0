#include "features/sales/presentation/register/product_grid.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

#include "core/utils/money_format.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/category_icon.h"
#include "shared/layout_breakpoints.h"

namespace {

// The stored image as a file, when it is one: absolute, or relative to the app's data folder.
// Values that name an image held by the sync server have no file here.
QString imageFile(const std::optional<QString>& stored) {
    if (!stored) return {};
    QString path = stored->trimmed();
    if (path.isEmpty() || path.startsWith(QLatin1String("sync_asset:"))) return {};
    if (path.startsWith(QLatin1String("file://"))) path = QUrl(path).toLocalFile();
    if (QDir::isRelativePath(path)) {
        path =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(path);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

ProductGridModel::ProductGridModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductGridModel::setRows(std::shared_ptr<const std::vector<ProductEntity>> all,
                               std::vector<int> rows) {
    beginResetModel();
    all_ = std::move(all);
    rows_ = std::move(rows);
    endResetModel();
}

void ProductGridModel::setCategories(const std::vector<CategoryEntity>& categories) {
    categoryIcons_.clear();
    for (const CategoryEntity& category : categories) {
        categoryIcons_.emplace(category.id, category.iconName);
    }
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void ProductGridModel::setCurrency(const QString& currency) {
    if (currency == currency_) return;
    currency_ = currency;
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void ProductGridModel::setHideUntrackedStock(bool hide) {
    if (hide == hideUntrackedStock_) return;
    beginResetModel();
    hideUntrackedStock_ = hide;
    endResetModel();
}

void ProductGridModel::setEnforceStock(bool enforce) {
    if (enforce == enforceStock_) return;
    beginResetModel();
    enforceStock_ = enforce;
    endResetModel();
}

bool ProductGridModel::isEnabled(const ProductEntity& product) const {
    return !(enforceStock_ && isStockLimited(product) && product.stockQty < 1);
}

QString ProductGridModel::stockText(const ProductEntity& product,
                                    const AppLocalizations& texts) const {
    if (hideUntrackedStock_ && !product.tracksStock) return QString();
    if (product.isService) return texts.service();
    if (!product.tracksStock) return texts.stockNotTracked();
    if (product.stockQty < 1) return texts.outOfStock();
    return texts.stockCount(product.stockQty);
}

std::optional<QString> ProductGridModel::iconKeyFor(const ProductEntity& product) const {
    if (!product.categoryId) return std::nullopt;
    auto it = categoryIcons_.find(*product.categoryId);
    if (it == categoryIcons_.end()) return std::nullopt;
    return it->second;
}

int ProductGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ProductEntity& product = productAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case ProductIdRole:
            return product.id;
        case EnabledRole:
            return isEnabled(product);
        case Qt::AccessibleTextRole: {
            const AppLocalizations& texts = registerTexts(nullptr);
            return QStringList{product.name, formatMoney(currency_, product.price),
                               stockText(product, texts)}
                .join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

Qt::ItemFlags ProductGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return isEnabled(productAt(index.row())) ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                                             : Qt::ItemNeverHasChildren;
}

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto* model = static_cast<const ProductGridModel*>(index.model());
    const ProductEntity& product = model->productAt(index.row());
    const bool enabled = model->isEnabled(product);
    const RegisterPalette p = registerPalette();
    const AppTextTheme& text = registerTextTheme();
    const AppLocalizations& texts = registerTexts(option.widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) painter->setOpacity(0.55);
    const QRectF card =
        QRectF(option.rect)
            .adjusted(ProductGridView::kSpacing / 2.0, ProductGridView::kSpacing / 2.0,
                      -ProductGridView::kSpacing / 2.0, -ProductGridView::kSpacing / 2.0);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QPen(hovered && enabled ? p.primary : p.outlineVariant, 1));
    painter->setBrush(p.card);
    painter->drawRoundedRect(card, 16, 16);

    const QRectF inner = card.adjusted(10, 10, -10, -10);
    const qreal imageHeight = std::max<qreal>(40, inner.height() * 0.5);
    const QRectF imageBox(inner.left(), inner.top(), inner.width(), imageHeight);
    QPainterPath clip;
    clip.addRoundedRect(imageBox, 12, 12);
    painter->fillPath(clip, p.surfaceContainer);
    const QString file = imageFile(product.image);
    QPixmap image;
    if (!file.isEmpty() && !QPixmapCache::find(file, &image) && image.load(file)) {
        QPixmapCache::insert(file, image);
    }
    if (!image.isNull()) {
        painter->save();
        painter->setClipPath(clip);
        const QSize scaled =
            image.size().scaled(imageBox.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(imageBox.center().x() - scaled.width() / 2.0,
                            imageBox.center().y() - scaled.height() / 2.0, scaled.width(),
                            scaled.height());
        painter->drawPixmap(target, image, QRectF(image.rect()));
        painter->restore();
    } else {
        const QRectF iconRect(imageBox.center().x() - 20, imageBox.center().y() - 20, 40, 40);
        QColor iconColor = p.primary;
        iconColor.setAlphaF(0.7);
        paintAppIcon(*painter, iconRect, categoryAppIcon(model->iconKeyFor(product)), iconColor);
    }

    qreal y = imageBox.bottom() + 8;
    QFont nameFont = text.titleSmall.font(option.font);
    painter->setFont(nameFont);
    painter->setPen(p.onSurface);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF nameRect(inner.left(), y, inner.width(), nameMetrics.lineSpacing() * 2);
    // Two lines at most, the second cut with an ellipsis.
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString shown = product.name;
    if (nameMetrics.boundingRect(nameRect, Qt::TextWordWrap, product.name).height() >
        nameRect.height() + 0.5) {
        // Find the longest prefix whose wrapped form fits two lines, then elide it.
        int lo = 0, hi = int(product.name.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            const QString candidate = product.name.left(mid) + QStringLiteral("…");
            if (nameMetrics.boundingRect(nameRect, Qt::TextWordWrap, candidate).height() <=
                nameRect.height() + 0.5) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        shown = product.name.left(lo) + QStringLiteral("…");
    }
    painter->drawText(nameRect, shown, wrap);
    y = nameRect.bottom() + 2;

    QFont priceFont = text.titleMedium.font(option.font);
    priceFont.setWeight(QFont::Bold);
    painter->setFont(priceFont);
    painter->setPen(p.primary);
    const QFontMetricsF priceMetrics(priceFont);
    painter->drawText(QRectF(inner.left(), y, inner.width(), priceMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      priceMetrics.elidedText(formatMoney(model->currency(), product.price),
                                              Qt::ElideRight, inner.width()));
    y += priceMetrics.height() + 2;

    const bool limited = isStockLimited(product);
    const bool out = limited && product.stockQty < 1;
    const QString stock = model->stockText(product, texts);
    if (stock.isEmpty()) {
        painter->restore();
        return;
    }
    QFont stockFont = text.bodySmall.font(option.font);
    if (out) stockFont.setWeight(QFont::DemiBold);
    painter->setFont(stockFont);
    const QColor stockColor = out ? p.error : p.onSurfaceVariant;
    paintAppIcon(*painter, QRectF(inner.left(), y + 1, 14, 14),
                 limited ? AppIcon::layers : AppIcon::miscellaneousServices, stockColor);
    painter->setPen(stockColor);
    const QFontMetricsF stockMetrics(stockFont);
    painter->drawText(QRectF(inner.left() + 18, y, inner.width() - 18, 16),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      stockMetrics.elidedText(stock, Qt::ElideRight, inner.width() - 18));
    painter->restore();
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (const auto* view = qobject_cast<const QListView*>(option.widget)) return view->gridSize();
    return QSize(160, 180);
}

ProductGridView::ProductGridView(ProductGridModel* model,
                                 std::function<void(const ProductEntity&)> onTap, QWidget* parent)
    : QListView(parent), model_(model) {
    setObjectName(QStringLiteral("productGrid"));
    setModel(model);
    setItemDelegate(new ProductCardDelegate(this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QListView::clicked, this, [this, onTap](const QModelIndex& index) {
        if (!index.isValid()) return;
        const ProductEntity& product = model_->productAt(index.row());
        if (model_->isEnabled(product) && onTap) onTap(product);
    });
}

void ProductGridView::updateGeometryForWindow() {
    columns_ = productGridCrossAxisCount(this);
    // The list lays its cells out against the width beside a scroll bar whether one shows or
    // not, and starts a new row when a cell would reach that edge exactly. Cells cut from
    // the full width would wrap to one column fewer, and a wrapped list that grows a scroll
    // bar would stay wrapped, since the view itself is not resized then.
    const int scrollBar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int available = maximumViewportSize().width() - scrollBar - 1;
    const int cell = std::max(60, available / std::max(1, columns_));
    const int height = int(cell / kAspect);
    const QSize grid(cell, height);
    if (gridSize() != grid) setGridSize(grid);
}

void ProductGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateGeometryForWindow();
}
