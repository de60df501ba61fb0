/*
 * Makes a label with a filled, round-ended ground, painted by an event filter just before the
 * label paints its text. The pill starts empty, and the caller sets the count.
 */
#include "shared/count_pill.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "shared/app_label.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// Paints the pill's ground under the label's own paint, with its radius taken from the
// height it has at that moment.
class RoundEndsPainter : public QObject {
public:
    // The label is the parent, so the filter is deleted with it and needs no other owner.
    RoundEndsPainter(QLabel* label, const QColor& fill)
        : QObject(label), fill_(fill), madeIn_(appliedThemeBrightness()) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* label = static_cast<QWidget*>(watched);
            QPainter painter(label);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // The fill is passed with the brightness it was made in and resolved at each paint.
            painter.setBrush(followingAppliedTheme(fill_, madeIn_));
            const QRectF ground = QRectF(label->rect());
            // A height of 28 gives a radius of 14, a half circle at each end.
            const qreal radius = ground.height() / 2;
            painter.drawRoundedRect(ground, radius, radius);
        }
        // False lets the label go on to paint its text over the ground; true would swallow the
        // event.
        return false;
    }

private:
    QColor fill_;
    AppBrightness madeIn_;
};

}  // namespace

QLabel* makeCountPill(const AppTheme& theme, const QString& objectName, QWidget* parent) {
    QLabel* pill = makeLabel(theme, QString(), theme.textTheme.labelLarge, parent, Tone::primary);
    pill->setObjectName(objectName);
    pill->setStyleSheet(QStringLiteral("QLabel { padding: 4px 12px; }"));
    new RoundEndsPainter(pill, theme.colorScheme.primaryContainer);
    return pill;
}
