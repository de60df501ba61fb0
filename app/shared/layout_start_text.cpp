#include "shared/layout_start_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include "shared/elided_on_purpose.h"

namespace {

// Re-applies the logical alignment whenever the label's layout direction changes.
class LayoutAlignment : public QObject {
public:
    LayoutAlignment(QLabel* label, Qt::Alignment alignment)
        : QObject(label), label_(label), alignment_(alignment) {
        label->installEventFilter(this);
        apply();
    }
    void setAlignment(Qt::Alignment alignment) {
        alignment_ = alignment;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::LayoutDirectionChange) apply();
        return false;
    }

private:
    void apply() {
        label_->setAlignment(QStyle::visualAlignment(label_->layoutDirection(), alignment_) |
                             Qt::AlignAbsolute);
    }

    QLabel* label_;
    Qt::Alignment alignment_;
};

}  // namespace

int layoutAlignedTextFlags(Qt::LayoutDirection layout, const QString& text,
                           Qt::Alignment alignment) {
    const Qt::Alignment side = QStyle::visualAlignment(layout, alignment & ~Qt::AlignAbsolute);
    return int(side | Qt::AlignAbsolute) |
           (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

QString isolateLeftToRight(Qt::LayoutDirection layout, const QString& text) {
    if (layout != Qt::RightToLeft) return text;
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2066) + text + QChar(0x2069);
}

QString isolateByFirstLetter(Qt::LayoutDirection layout, const QString& text) {
    if (layout != Qt::RightToLeft) return text;
    // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2068) + text + QChar(0x2069);
}

void alignByLayoutDirection(QLabel* label, Qt::Alignment alignment) {
    // The helper has no meta-object of its own, so findChild would take any child object for
    // it; a real type check finds only ours.
    for (QObject* child : label->children()) {
        if (auto* existing = dynamic_cast<LayoutAlignment*>(child)) {
            existing->setAlignment(alignment);
            return;
        }
    }
    new LayoutAlignment(label, alignment);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    alignByLayoutDirection(this);
    markElidesOnPurpose(this);
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
                 metrics.height() + m.top() + m.bottom());
}

QString ElidedLabel::shownText() const {
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString shown = shownText();
    // The alignment is already absolute (alignByLayoutDirection); only the shaping is added.
    const int flags = int(alignment()) |
                      (shown.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown,
                          foregroundRole());
}
