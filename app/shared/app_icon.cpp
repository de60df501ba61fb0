/*
 * Draws SVG icons in a single colour. The icon engine, paintAppIcon and AppIconWidget all end in
 * appIconPixmap, which looks in QPixmapCache and, on a miss, has the icon's shared renderer draw
 * the shape, tints it and stores the result. The engine and the widget keep the brightness their
 * colour was set under and map the colour to the current theme at paint time. The renderers and
 * the pixmap cache are shared without a lock, so drawing belongs on the GUI thread.
 */
#include "shared/app_icon.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QtGlobal>
#include <array>
#include <memory>

#include "desktop/asset_paths.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// Expanded from the same table as the AppIcon enum, so an icon's enum value is its index here and
// in the renderer slots.
constexpr std::array kFileNames{
#define TALLYMAR_APP_ICON_FILE(id, file) file,
    TALLYMAR_APP_ICONS(TALLYMAR_APP_ICON_FILE)
#undef TALLYMAR_APP_ICON_FILE
};

// One parsed file per icon, kept for the life of the process: icons are drawn on every paint.
QSvgRenderer& rendererFor(AppIcon icon) {
    static std::array<std::unique_ptr<QSvgRenderer>, kFileNames.size()> renderers;
    auto& slot = renderers[static_cast<size_t>(icon)];
    // A renderer that failed to load keeps its slot too, so the warning comes once per icon and
    // the file is not tried again.
    if (!slot) {
        const QString path = appIconFilePath(icon);
        slot = std::make_unique<QSvgRenderer>(path);
        if (!slot->isValid()) {
            qWarning(
                "The icon file %s is missing or unreadable; the app's data folder is "
                "incomplete.",
                qPrintable(path));
        }
    }
    return *slot;
}

// The icon's shape in one colour: rendered, then every covered pixel takes the colour with
// the shape's coverage as its alpha.
QImage tintedImage(AppIcon icon, const QColor& color, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage is uninitialised, and SourceIn below reads the alpha left here: stray values
    // would come out as colour.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    rendererFor(icon).render(&painter, QRectF(0, 0, pixels, pixels));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// The icon drawn at paint time in its colour's role of the theme on show: an icon set on a
// button once follows every later switch of the theme.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(AppIcon icon, const QColor& color)
        : icon_(icon), color_(color), madeIn_(appliedThemeBrightness()) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The size counts as device pixels, hence the ratio of 1.0 below. The shorter side wins:
        // 32 by 24 gives 24, and an empty size still gives one pixel.
        const int pixels = qMax(1, qMin(size.width(), size.height()));
        QPixmap pixmap = appIconPixmap(icon_, followingAppliedTheme(color_, madeIn_), pixels, 1.0);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // A 20 px rect at ratio 1.5 asks for 30 pixels; setting the ratio then makes them measure
        // 20 again.
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }
    QIconEngine* clone() const override { return new TintedIconEngine(*this); }
    QString key() const override { return QStringLiteral("tallymarTinted"); }

private:
    AppIcon icon_;
    QColor color_;
    AppBrightness madeIn_;
};

}  // namespace

QString appIconName(AppIcon icon) {
    return QString::fromLatin1(kFileNames[static_cast<size_t>(icon)]);
}

QString appIconFilePath(AppIcon icon) {
    // A name with a set in front ("outlined/print") is of that set, every other of the rounded.
    const QString name = appIconName(icon);
    // "inventory_2" becomes assets/icons/round/inventory_2.svg, "outlined/print" becomes
    // assets/icons/outlined/print.svg.
    const QString relative =
        name.contains(QLatin1Char('/')) ? name : QStringLiteral("round/") + name;
    return appAssetFilePath(QStringLiteral("assets/icons/%1.svg").arg(relative));
}

QPixmap appIconPixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    // Keyed by final pixels, so size 24 at ratio 2 shares its entry with size 48 at ratio 1. The
    // colour includes its alpha.
    const QString key = QStringLiteral("tallymarIcon:%1:%2:%3")
                            .arg(static_cast<int>(icon))
                            .arg(color.rgba(), 0, 16)
                            .arg(pixels);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(tintedImage(icon, color, pixels));
        QPixmapCache::insert(key, pixmap);
    }
    // Set after the lookup because the ratio is not in the key; it changes this copy, not the
    // cached pixmap.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon appIcon(AppIcon icon, const QColor& color, int) {
    return QIcon(new TintedIconEngine(icon, color));
}

void paintAppIcon(QPainter& painter, const QRectF& rect, AppIcon icon, const QColor& color) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A rect that is not square gets a square of its shorter side at its top left corner.
    const int size = qMax(1, qRound(qMin(rect.width(), rect.height())));
    const QPixmap pixmap = appIconPixmap(icon, color, size, qMax<qreal>(1.0, ratio));
    painter.drawPixmap(QRectF(rect.topLeft(), QSizeF(size, size)), pixmap, QRectF(pixmap.rect()));
}

AppIconWidget::AppIconWidget(AppIcon icon, int size, QWidget* parent)
    : QWidget(parent), icon_(icon) {
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath, such as the row that holds the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconWidget::setIcon(AppIcon icon) {
    if (icon_ == icon) return;
    icon_ = icon;
    update();
}

void AppIconWidget::setColor(const QColor& color) {
    // An equal colour is not enough to return early: set under another brightness, it has to be
    // mapped from that theme, so madeIn_ must be renewed.
    if (color_ == color && madeIn_ == appliedThemeBrightness()) return;
    color_ = color;
    madeIn_ = appliedThemeBrightness();
    update();
}

void AppIconWidget::setMirroredByLayout(bool mirrored) {
    if (mirrored_ == mirrored) return;
    mirrored_ = mirrored;
    update();
}

bool AppIconWidget::isDrawnMirrored() const {
    return mirrored_ && layoutDirection() == Qt::RightToLeft;
}

void AppIconWidget::changeEvent(QEvent* event) {
    // The direction is read at paint time, so a repaint is all a change needs.
    if (event->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(event);
}

AppIconWidget* makeEndChevron(const QColor& color, int size, QWidget* parent) {
    auto* chevron = new AppIconWidget(AppIcon::chevronRight, size, parent);
    chevron->setObjectName(QStringLiteral("endChevron"));
    chevron->setColor(color);
    chevron->setMirroredByLayout(true);
    return chevron;
}

void AppIconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isDrawnMirrored()) {
        // Scaling by -1 alone would draw left of the widget. With the shift, x becomes width - x:
        // at width 24, 5 lands on 19.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    paintAppIcon(painter, QRectF(rect()), icon_,
                 color_.isValid() ? followingAppliedTheme(color_, madeIn_)
                                  : palette().color(QPalette::WindowText));
}
