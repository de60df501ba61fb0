/*
 * Fits a plain text into a fixed number of lines and shows the result through QLabel. setFullText,
 * a resize and a font change all lead to refit, which has fitLines break the full text for the
 * present width and passes the lines to QLabel joined by newlines. The full text is kept apart
 * from the shown one, so a wider label can bring back words that were cut.
 */
#include "shared/elided_lines_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "shared/elided_on_purpose.h"
#include "shared/layout_start_text.h"

ElidedLinesLabel::ElidedLinesLabel(int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    alignByLayoutDirection(this, Qt::AlignLeading | Qt::AlignTop);
    markElidesOnPurpose(this);
}

void ElidedLinesLabel::setFullText(const QString& text) {
    // The same text is skipped only while something is shown; an empty label is fitted again.
    if (text == full_ && !this->text().isEmpty()) return;
    full_ = text;
    refit();
}

QSize ElidedLinesLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const int width = std::min(metrics.horizontalAdvance(full_), 10000);
    return QSize(width + m.left() + m.right(), minimumSizeHint().height());
}

QSize ElidedLinesLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    // The last line counts without leading: three lines need two line spacings plus one font
    // height.
    const int lines = metrics.lineSpacing() * (maxLines_ - 1) + metrics.height();
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
                 lines + m.top() + m.bottom());
}

QStringList ElidedLinesLabel::fitLines(const QString& text, const QFont& font, qreal width,
                                       int maxLines) {
    if (text.isEmpty() || width <= 0) return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = -1;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (i + 1 < maxLines) {
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        } else {
            lastStart = line.textStart();
        }
    }
    layout.endLayout();
    if (lastStart >= 0) {
        lines << QFontMetricsF(font).elidedText(text.mid(lastStart).trimmed(), Qt::ElideRight,
                                                width);
    }
    return lines;
}

void ElidedLinesLabel::refit() {
    const int room = contentsRect().width();
    // Without any width yet, the full text stands in until a resize brings room.
    const QString shown =
        room > 0 ? fitLines(full_, font(), room, maxLines_).join(QLatin1Char('\n')) : full_;
    if (shown != text()) QLabel::setText(shown);
}

void ElidedLinesLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLinesLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The height hint depends on the font, so the parent layout must ask again.
        updateGeometry();
        refit();
    }
}
