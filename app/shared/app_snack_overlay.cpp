/*
 * Draws a notice on a transparent layer that covers the whole window, and decides where it rests.
 * The entry creates the notice, fades and slides it in, and runs relayout() on each animation
 * step, window resize, direction change and keyboard change. Each relayout collects the buttons
 * and marked messages afresh and hands them to noticeGeometry(), which works on plain rectangles
 * and picks either the bottom edge or a place above a bottom bar. The layer takes no mouse input
 * or focus, so the page beneath stays usable.
 */
#include "shared/app_snack_overlay.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "shared/app_icon.h"
#include "shared/styled_text.h"
#include "ui/theme/app_theme.h"

namespace {

// Gap in pixels kept to the window's edges, and between a raised notice and the bar below it.
constexpr int kEdge = 16;
constexpr int kMaxWidth = 640;
// How many pixels below its resting place the notice starts its entrance.
constexpr int kSlide = 12;
constexpr int kEntranceMs = 180;
constexpr qreal kLineHeight = 1.35;
// How far above the window's bottom edge a bottom bar's buttons may end: a bar's own margin.
constexpr int kBarReach = 24;
// Dynamic property that links markAsPageMessage() to messagesToKeepClear(); both must use the same
// name.
constexpr const char* kPageMessageProperty = "tallymarPageMessage";

}  // namespace

int bottomViewInset(const QWidget* window) {
    if (!window) return 0;
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im || !im->isVisible()) return 0;
    const QRectF keyboard = im->keyboardRectangle();
    if (keyboard.isEmpty()) return 0;
    // The part of the window from the keyboard's top edge down: a window 800 high with the
    // keyboard's top at 500 gives 300. Clamping gives 0 for a keyboard that starts below the
    // window and at most the full height.
    return qBound(0, window->height() - int(keyboard.top()), window->height());
}

void markAsPageMessage(QWidget* widget) { widget->setProperty(kPageMessageProperty, true); }

// A theme radius of zero or less counts as unset and becomes 14.
AppSnackNotice::AppSnackNotice(const QString& message, const AppSnackLook& look,
                               const AppTheme& theme, QWidget* parent)
    : QWidget(parent),
      message_(message),
      background_(look.background),
      foreground_(look.foreground),
      radius_(theme.snackBar.radius > 0 ? theme.snackBar.radius : 14) {
    setObjectName(QStringLiteral("appSnackNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);

    icon_ = new AppIconWidget(look.icon, 22, this);
    icon_->setObjectName(QStringLiteral("appSnackIcon"));
    icon_->setColor(foreground_);
    row->addWidget(icon_, 0, Qt::AlignTop);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("appSnackMessage"));
    setStyledText(label_, message, theme.textTheme.bodyMedium, kLineHeight);
    // The colour is set on this label's own palette after styling, so the text matches the icon
    // and contrasts with the notice's background.
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, foreground_);
    pal.setColor(QPalette::Text, foreground_);
    label_->setPalette(pal);
    row->addWidget(label_, 1);

    // Read out by assistive technologies as soon as it shows.
    setAccessibleName(message);
    setAccessibleDescription(message);
}

// Fills only the rounded shape, so the page and the shadow show through at the corners.
void AppSnackNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.fillPath(shape, background_);
}

// The order matters: the notice must exist before the first relayout(), and entrance 0 is applied
// before show(), so the notice does not flash up at full opacity in its final place.
AppSnackOverlayEntry::AppSnackOverlayEntry(QWidget* window, const QString& message,
                                           AppSnackKind kind, const AppTheme& theme)
    : QWidget(window),
      window_(window),
      elevation_(theme.snackBar.elevation >= 0 ? theme.snackBar.elevation : 4),
      shadow_(theme.colorScheme.shadow.isValid() ? theme.colorScheme.shadow : QColor(Qt::black)) {
    setObjectName(QStringLiteral("appSnackOverlayEntry"));
    // The layer lies over the entire window; without this it would catch every click meant for the
    // page.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);

    notice_ = new AppSnackNotice(message, appSnackLook(kind, theme), theme, this);

    // The layer is a plain child outside any layout, so it learns of the window's size changes
    // only through this filter.
    window->installEventFilter(this);
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &AppSnackOverlayEntry::relayout);
        connect(im, &QInputMethod::visibleChanged, this, &AppSnackOverlayEntry::relayout);
    }

    opacity_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity_);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kEntranceMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setEntrance(v.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        setEntrance(1.0);
        // The effect paints the layer off screen; not needed once the notice rests.
        setGraphicsEffect(nullptr);
        // setGraphicsEffect(nullptr) deletes the effect, so the pointer is cleared too;
        // setEntrance() tests it before use on any later call.
        opacity_ = nullptr;
    });

    setEntrance(0.0);
    raise();
    show();
    animation_->start();

    // Sent after show(), so assistive technologies are told about a notice that is already
    // visible.
    QAccessibleEvent announce(notice_, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

// Prefers the bottom edge and moves up only over a bar that spans the notice. In an 800 by 600
// window with no inset and a notice 50 high, the width is 640 and the bottom place is x 80, y 534.
// A button at x 16, y 530, 768 wide and 48 high crosses it, ends at 577 (past the floor of 576)
// and covers its width, so the notice moves up 70 to y 464, leaving 16 pixels free above the
// button.
QRect AppSnackOverlayEntry::noticeGeometry(QSize window, int bottomInset,
                                           const std::function<int(int)>& heightForWidth,
                                           const QList<QRect>& actions,
                                           const QList<QRect>& messages) {
    const int inset = qMax(0, bottomInset);
    const int available = qMax(0, window.width() - 2 * kEdge);
    const int width = qMin(kMaxWidth, available);
    const int x = kEdge + (available - width) / 2;
    const int maxHeight = qMax(0, window.height() - 2 * kEdge - inset);
    const int height = qMin(qMax(0, heightForWidth(width)), maxHeight);
    const int y = window.height() - kEdge - inset - height;
    // The lower bound on y matters only when the window is too short for both margins and the
    // inset; the height is then already 0.
    const QRect bottom(x, qMax(kEdge, y), width, height);
    // A bar's buttons stand on the bottom edge, within the margin a bar keeps below them, and
    // run across the notice's whole width, as a keyboard would: above such a bar is the page
    // scrolling past. A button higher up, or one beside the page's figures (a panel's own
    // action), belongs to the content, which the notice does not climb over.
    const int barFloor = window.height() - inset - kBarReach;
    // These start values describe an empty bar just outside the notice, so when no button crosses
    // it the check after the loop returns the bottom place.
    int barTop = bottom.bottom() + 1;
    int barLeft = bottom.right() + 1;
    int barRight = bottom.left() - 1;
    for (const QRect& action : actions) {
        if (!bottom.intersects(action)) continue;
        if (action.bottom() < barFloor) return bottom;
        barTop = qMin(barTop, action.top());
        barLeft = qMin(barLeft, action.left());
        barRight = qMax(barRight, action.right());
    }
    // The bar's width runs from the leftmost to the rightmost crossing button, so gaps between
    // buttons do not count against it.
    if (barTop > bottom.bottom() || barLeft > bottom.left() || barRight < bottom.right()) {
        return bottom;
    }
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 that leaves exactly
    // kEdge free rows above the bar.
    const QRect above = bottom.translated(0, barTop - kEdge - 1 - bottom.bottom());
    if (above.top() < kEdge) return bottom;
    // Tested against all collected rectangles, not just the bar's buttons, so the notice does not
    // trade covering one thing for covering another.
    for (const QList<QRect>* keep : {&actions, &messages}) {
        for (const QRect& r : *keep) {
            if (above.intersects(r)) return bottom;
        }
    }
    return above;
}

// Returns the enabled, visible buttons in window coordinates, the ones a user could press now.
// Buttons inside this layer are left out, as a notice must not dodge itself.
QList<QRect> AppSnackOverlayEntry::actionsToKeepClear() const {
    QList<QRect> out;
    if (!window_) return out;
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window_) || !button->isEnabled() || isAncestorOf(button)) {
            continue;
        }
        // A button cut by a scrolling area is content on its way past, not a bar.
        if (button->visibleRegion().boundingRect() != button->rect()) continue;
        out << QRect(button->mapTo(window_, QPoint(0, 0)), button->size());
    }
    return out;
}

QList<QRect> AppSnackOverlayEntry::messagesToKeepClear() const {
    QList<QRect> out;
    if (!window_) return out;
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        if (!widget->property(kPageMessageProperty).toBool() || !widget->isVisibleTo(window_)) {
            continue;
        }
        out << QRect(widget->mapTo(window_, QPoint(0, 0)), widget->size());
    }
    return out;
}

QRect AppSnackOverlayEntry::restingGeometry() const {
    const QSize size = window_ ? window_->size() : this->size();
    return noticeGeometry(
        size, bottomViewInset(window_),
        [this](int w) {
            // A negative result means the notice has no height that depends on width, so its size
            // hint is used instead.
            const int h = notice_->heightForWidth(w);
            return h >= 0 ? h : notice_->sizeHint().height();
        },
        actionsToKeepClear(), messagesToKeepClear());
}

void AppSnackOverlayEntry::relayout() {
    // With the layer at the window's origin, window coordinates are also the notice's parent
    // coordinates, so the resting rectangle needs no mapping.
    if (window_) setGeometry(window_->rect());
    const QRect rest = restingGeometry();
    // The offset shrinks as the entrance advances: 12 pixels at 0, 6 at 0.5 and none at 1.
    notice_->setGeometry(rest.translated(0, qRound(kSlide * (1.0 - entrance_))));
    // The shadow is painted by this layer, not by the notice, so it has to be redrawn whenever the
    // notice moves.
    update();
}

void AppSnackOverlayEntry::setEntrance(qreal progress) {
    entrance_ = progress;
    if (opacity_) opacity_->setOpacity(progress);
    relayout();
}

// Only observes: the event is passed on, so the window still handles its own resize.
bool AppSnackOverlayEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void AppSnackOverlayEntry::paintEvent(QPaintEvent*) {
    if (elevation_ <= 0) return;
    // A soft shadow under the notice, deeper with the elevation.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow falls downwards by half the elevation, 2 pixels at elevation 4.
    const QRectF surface = QRectF(notice_->geometry()).translated(0, elevation_ / 2.0);
    const qreal radius = 14;
    // Paints from the widest, faintest layer inwards, and the overlaps add up towards the notice.
    // At elevation 4 the outermost layer has 2.5% of the shadow colour's alpha and the innermost
    // 10%.
    for (int i = elevation_; i >= 1; --i) {
        QColor c = shadow_;
        c.setAlphaF(float(shadow_.alphaF() * 0.10 * (elevation_ - i + 1) / elevation_));
        QPainterPath path;
        path.addRoundedRect(surface.adjusted(-i, -i / 2.0, i, i), radius + i, radius + i);
        p.fillPath(path, c);
    }
}
