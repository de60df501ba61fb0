/*
 * Switches a stack at once and covers the change with a child widget that draws two snapshots
 * sliding side by side. slideToPage() takes the first snapshot, switches the page, takes the
 * second and hands both to PageSlide, whose animation drives the repaints. The slide deletes
 * itself at the end, so the caller gets only a guarded pointer, which turns null by then.
 */
#include "shared/page_slide.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QVariantAnimation>

namespace {

class PageSlide : public QWidget {
public:
    PageSlide(QStackedWidget* stack, QPixmap from, QPixmap to, bool towardsLeft, int durationMs,
              std::function<void()> finished)
        : QWidget(stack),
          from_(std::move(from)),
          to_(std::move(to)),
          towardsLeft_(towardsLeft),
          finished_(std::move(finished)) {
        setObjectName(QStringLiteral("pageSlide"));
        setGeometry(stack->rect());
        stack->installEventFilter(this);
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(durationMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toReal();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            hide();
            // Deferred, because this runs inside a signal of the animation, a child that an
            // immediate delete would destroy along with the slide.
            deleteLater();
            if (finished_) finished_();
        });
        show();
        raise();
        animation->start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The resize is only observed; the stack still handles it.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Leaving towards the left: the old page moves left and the new one follows from the
        // right; towards the right the other way round.
        const int sign = towardsLeft_ ? -1 : 1;
        const qreal shift = progress_ * width();
        p.drawPixmap(QPointF(sign * shift, 0), from_);
        // The new page stays one width behind the old one: moving left at width 400, the old page
        // goes from 0 to -400 and the new one from 400 to 0.
        p.drawPixmap(QPointF(sign * shift - sign * width(), 0), to_);
    }

private:
    QPixmap from_, to_;
    bool towardsLeft_;
    std::function<void()> finished_;
    qreal progress_ = 0;
};

}  // namespace

QPointer<QWidget> slideToPage(QStackedWidget* stack, int index, int durationMs,
                              std::function<void()> finished) {
    QWidget* leaving = stack->currentWidget();
    const int from = stack->currentIndex();
    if (durationMs <= 0 || leaving == nullptr || index == from || !stack->isVisible()) {
        stack->setCurrentIndex(index);
        if (finished) finished();
        return nullptr;
    }
    const QPixmap before = leaving->grab();
    stack->setCurrentIndex(index);
    QWidget* coming = stack->currentWidget();
    // Sized before the snapshot, so the picture is taken at the stack's size and fills the slide.
    coming->setGeometry(stack->rect());
    const QPixmap after = coming->grab();
    const bool forward = index > from;
    const bool rightToLeft = stack->layoutDirection() == Qt::RightToLeft;
    // Forward, the pages move towards the start of the reading direction: left when it runs
    // left to right.
    const bool towardsLeft = forward != rightToLeft;
    return new PageSlide(stack, before, after, towardsLeft, durationMs, std::move(finished));
}
