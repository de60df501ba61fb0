/*
 * Keeps text on the side the layout direction asks for, whatever direction the text itself runs
 * in. The alignment is resolved to a physical side and marked Qt::AlignAbsolute, so Qt does not
 * mirror it a second time. For widgets, a LayoutAlignment child repeats this at each direction
 * change; painted text gets its flags from layoutAlignedTextFlags(). ElidedLabel uses the helper
 * for its side and adds the shaping direction when it paints.
 */
#include "shared/layout_start_text.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <functional>

#include "shared/elided_on_purpose.h"

namespace {

// Re-applies the logical alignment whenever the widget's layout direction changes.
class LayoutAlignment : public QObject {
public:
    using Apply = std::function<void(QWidget*, Qt::Alignment absolute)>;

    LayoutAlignment(QWidget* widget, Qt::Alignment alignment, Apply applyTo)
        : QObject(widget), widget_(widget), alignment_(alignment), applyTo_(std::move(applyTo)) {
        // The widget is also the parent, so the helper lives as long as the widget does and
        // callers need not keep it.
        widget->installEventFilter(this);
        apply();
    }
    void setAlignment(Qt::Alignment alignment) {
        alignment_ = alignment;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::LayoutDirectionChange) apply();
        // Never consumes the event, so the widget still handles its own direction change.
        return false;
    }

private:
    void apply() {
        // Qt::AlignLeft stays left in a left-to-right layout and becomes Qt::AlignRight in a
        // right-to-left one.
        applyTo_(widget_, QStyle::visualAlignment(widget_->layoutDirection(), alignment_) |
                              Qt::AlignAbsolute);
    }

    QWidget* widget_;
    // The alignment as asked for, before mirroring. apply() starts from it each time, because a
    // side already resolved would no longer follow the layout.
    Qt::Alignment alignment_;
    Apply applyTo_;
};

void alignBy(QWidget* widget, Qt::Alignment alignment, LayoutAlignment::Apply applyTo) {
    // The helper has no meta-object of its own, so findChild would take any child object for
    // it; a real type check finds only ours.
    for (QObject* child : widget->children()) {
        if (auto* existing = dynamic_cast<LayoutAlignment*>(child)) {
            // Reused, since two helpers on one widget would each set their own alignment at a
            // direction change. The existing helper keeps its own function, and applyTo is
            // dropped.
            existing->setAlignment(alignment);
            return;
        }
    }
    new LayoutAlignment(widget, alignment, std::move(applyTo));
}

}  // namespace

int layoutAlignedTextFlags(Qt::LayoutDirection layout, const QString& text,
                           Qt::Alignment alignment) {
    // A Qt::AlignAbsolute from the caller is removed first, or visualAlignment() would leave the
    // side unmirrored.
    const Qt::Alignment side = QStyle::visualAlignment(layout, alignment & ~Qt::AlignAbsolute);
    // Side and shaping are independent: a Latin name in a right-to-left layout sits on the right,
    // yet its letters and punctuation keep left-to-right order.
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
    alignBy(label, alignment, [](QWidget* w, Qt::Alignment absolute) {
        static_cast<QLabel*>(w)->setAlignment(absolute);
    });
}

void alignByLayoutDirection(QLineEdit* field, Qt::Alignment alignment) {
    alignBy(field, alignment, [](QWidget* w, Qt::Alignment absolute) {
        static_cast<QLineEdit*>(w)->setAlignment(absolute);
    });
}

void alignByLayoutDirection(QPlainTextEdit* box, Qt::Alignment alignment) {
    alignBy(box, alignment, [](QWidget* w, Qt::Alignment absolute) {
        QTextDocument* document = static_cast<QPlainTextEdit*>(w)->document();
        // This is a copy, so the new alignment takes effect only once it is set back on the
        // document.
        QTextOption option = document->defaultTextOption();
        option.setAlignment(absolute);
        document->setDefaultTextOption(option);
    });
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout make the label narrower than its text, which is then elided to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    alignByLayoutDirection(this);
    markElidesOnPurpose(this);
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for the ellipsis alone; QLabel's own hint would ask for the width of the whole text.
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
                 metrics.height() + m.top() + m.bottom());
}

QString ElidedLabel::shownText() const {
    // text() keeps the full string; the shortened one is worked out afresh from the current width
    // at each paint.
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
