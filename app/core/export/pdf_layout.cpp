/*
 * Measures and paints receipt content with QTextLayout, QFontMetricsF and QPainter, working in
 * points. A parent first asks a node for its size under a width limit, then paints it into a
 * rectangle of that size; containers measure their children again while painting, so both passes
 * have to give the same answer for the same width. Text takes one of two routes: a simple line is
 * sized from its advance alone, other text goes through a full layout. Both routes share fonts
 * cached per thread and the same line height rule, which keeps their results aligned.
 */
#include "core/export/pdf_layout.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "core/export/code128.h"

namespace {

// Text is measured against a 72 dpi device, so one font pixel is one point.
QPaintDevice* measureDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 2835 dots per metre times 0.0254 is about 72.01, which Qt rounds to a logical 72 dpi.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QFont makeFont(const PdfTextStyle& s) {
    // Helvetica metrics, embedded: Liberation Sans, with Noto for Arabic script and Symbola
    // (vector outlines, so the file embeds it like any other font) for the emoji of names.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans Arabic"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Symbola")});
    // The scaling cancels out at 72 dpi, so a size of 12 stays 12 points; it keeps sizes right if
    // the device resolution is changed.
    font.setPointSizeF(s.size * 72.0 / measureDevice()->logicalDpiY());
    font.setBold(s.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (s.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing);
    return font;
}

// A table of thousands of cells uses a handful of styles: each style's font and metrics are
// made once per thread (exports are painted beside the UI thread).
struct StyleFont {
    // Declared before the metrics, which are built from it; members initialise in this order.
    QFont font;
    QFontMetricsF metrics;
    explicit StyleFont(const PdfTextStyle& s) : font(makeFont(s)), metrics(font, measureDevice()) {}
};

// The key holds just the fields makeFont reads; colour and line height are left out because they
// do not alter the font. A new style field that affects makeFont has to join the key, or two
// styles would share one font. Entries are never removed, so the returned reference stays valid as
// long as the thread runs.
const StyleFont& styleFont(const PdfTextStyle& s) {
    thread_local std::map<std::tuple<double, bool, double>, std::unique_ptr<StyleFont>> cache;
    auto& slot = cache[{s.size, s.bold, s.letterSpacing}];
    if (!slot) slot = std::make_unique<StyleFont>(s);
    return *slot;
}

// Leading is not counted. A size of 12 with a line height of 1.5 gives 18 points; a line height of
// 0 gives ascent plus descent.
double lineBox(const PdfTextStyle& style, const QFontMetricsF& metrics) {
    const double natural = metrics.ascent() + metrics.descent();
    return style.lineHeight > 0 ? style.size * style.lineHeight : natural;
}

// Text that one line holds as it stands: no line break, no trailing blank, no right-to-left
// or joining script; its measure is its advance, with no layout made.
bool isPlainLine(const QString& text) {
    if (text.isEmpty() || text.back().isSpace()) return false;
    for (QChar c : text) {
        // The cut at 0x0590 is deliberately coarse: "é" (0x00E9) stays on the quick route, while
        // "€" (0x20AC) and the surrogate halves of emoji go to the full layout.
        if (c.unicode() >= 0x0590 || c == QLatin1Char('\n') || c == QChar::LineSeparator) {
            return false;
        }
    }
    return true;
}

struct LaidText {
    std::unique_ptr<QTextLayout> layout;
    double width = 0;
    double height = 0;
};

// Breaks the text into lines no wider than the given width and stacks them from y = 0. The result
// keeps the layout, so a caller can draw it at any origin.
LaidText layoutText(const QString& text, const PdfTextStyle& style, double width, PdfAlign align) {
    LaidText out;
    QString prepared = text;
    // QTextLayout breaks at a line separator, not at a newline character.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const StyleFont& font = styleFont(style);
    out.layout = std::make_unique<QTextLayout>(prepared, font.font, measureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A text reads in its own direction: left alignment is the start side, so an Arabic
    // title starts at the right.
    const bool rightToLeft = text.isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Only left is swapped for right-to-left text; centre and right keep their visual meaning.
    const PdfAlign visual = rightToLeft && align == PdfAlign::left ? PdfAlign::right : align;
    option.setAlignment(visual == PdfAlign::center  ? Qt::AlignHCenter
                        : visual == PdfAlign::right ? Qt::AlignRight
                                                    : Qt::AlignLeft);
    out.layout->setTextOption(option);
    const QFontMetricsF& metrics = font.metrics;
    const double natural = metrics.ascent() + metrics.descent();
    const double box = lineBox(style, metrics);
    out.layout->beginLayout();
    for (QTextLine line = out.layout->createLine(); line.isValid();
         line = out.layout->createLine()) {
        // The width has to be set before the line's text width and height are read, since setting
        // it is what fills the line. The clamp covers a box whose padding exceeds its own width.
        line.setLineWidth(std::max(width, 0.0));
        // Centres the font's natural height in the line box: a box of 24 and a natural height of
        // 14 shift the line down by 5. A box smaller than the natural height shifts it up.
        line.setPosition(QPointF(0, out.height + (box - natural) / 2));
        out.width = std::max(out.width, line.naturalTextWidth());
        // A fallback font taller than the style's own (Arabic script) makes its line taller,
        // so the next line or block does not run into it.
        out.height += box + std::max(0.0, line.height() - natural);
    }
    out.layout->endLayout();
    out.width = std::min(out.width, width);
    return out;
}

// A plain line that fits is sized without a layout: an advance of 150 under a limit of 200 returns
// 150 by one line box. A plain line that is too wide still needs the layout to wrap.
QSizeF measureLaidText(const QString& text, const PdfTextStyle& style, double width,
                       PdfAlign align) {
    if (isPlainLine(text)) {
        const StyleFont& font = styleFont(style);
        const double advance = font.metrics.horizontalAdvance(text);
        if (advance <= width) return {advance, lineBox(style, font.metrics)};
    }
    const LaidText laid = layoutText(text, style, width, align);
    return {laid.width, laid.height};
}

}  // namespace

// The advance is not checked against any width; the caller has to compare it with the space
// available before painting on one line.
std::optional<double> pdfPlainLineAdvance(const QString& text, const PdfTextStyle& style) {
    if (!isPlainLine(text)) return std::nullopt;
    return styleFont(style).metrics.horizontalAdvance(text);
}

// Covers the style's own font only; a line that falls back to a taller font can be higher when
// laid out.
double pdfLineHeight(const PdfTextStyle& style) { return lineBox(style, styleFont(style).metrics); }

void paintPdfPlainLine(QPainter& painter, const QString& text, double advance,
                       const PdfTextStyle& style, PdfAlign align, const QRectF& rect) {
    const StyleFont& font = styleFont(style);
    const double natural = font.metrics.ascent() + font.metrics.descent();
    // With a rectangle of 100 and an advance of 40, centred text starts 30 in and right-aligned
    // text 60 in. Text wider than the rectangle starts at its left edge and runs past the right.
    const double free = std::max(rect.width() - advance, 0.0);
    const double x = rect.left() + (align == PdfAlign::center  ? free / 2
                                    : align == PdfAlign::right ? free
                                                               : 0);
    // Drawing at a point places the baseline there, so the ascent is added to the same centring
    // offset that layoutText uses.
    const double baseline =
        rect.top() + (lineBox(style, font.metrics) - natural) / 2 + font.metrics.ascent();
    // Font and pen are changed only when they differ, which spares state changes over long runs of
    // cells. They stay set on the painter afterwards.
    if (painter.font() != font.font) painter.setFont(font.font);
    if (painter.pen().color() != style.color) painter.setPen(style.color);
    painter.drawText(QPointF(x, baseline), text);
}

PdfTextStyle PdfTextStyle::withBold() const {
    PdfTextStyle s = *this;
    s.bold = true;
    return s;
}

PdfTextStyle PdfTextStyle::withColor(const QColor& c) const {
    PdfTextStyle s = *this;
    s.color = c;
    return s;
}

PdfText::PdfText(QString text, PdfTextStyle style, PdfAlign align)
    : text_(std::move(text)), style_(style), align_(align) {}

QSizeF PdfText::measure(double maxWidth) const {
    return measureLaidText(text_, style_, maxWidth, align_);
}

// Lays the text out again at the rectangle's width, so that width should match the measured one; a
// narrower rectangle can wrap into more lines than were reserved.
void PdfText::paint(QPainter& painter, const QRectF& rect) const {
    const LaidText laid = layoutText(text_, style_, rect.width(), align_);
    painter.setPen(style_.color);
    laid.layout->draw(&painter, rect.topLeft());
}

PdfRule::PdfRule(double height, double thickness, QColor color)
    : height_(height), thickness_(thickness), color_(color) {}

void PdfRule::paint(QPainter& painter, const QRectF& rect) const {
    // A band of 12 with a thickness of 1 is filled from 5.5 to 6.5 below the top.
    const double y = rect.top() + height_ / 2;
    painter.fillRect(QRectF(rect.left(), y - thickness_ / 2, rect.width(), thickness_), color_);
}

PdfBox::PdfBox(PdfBoxStyle style, PdfNodes children)
    : style_(std::move(style)), column_(std::make_shared<const PdfColumn>(std::move(children))) {}

const PdfNodes& PdfBox::children() const { return column_->children(); }

// Takes the whole width offered, whatever the content needs. With 300 offered and padding of 10 on
// all sides, the column gets 280, and content 50 high makes the box 70 high. The border adds
// nothing to the size, so padding has to leave room for it.
QSizeF PdfBox::measure(double maxWidth) const {
    const PdfInsets& p = style_.padding;
    const QSizeF inner = column_->measure(maxWidth - p.left - p.right);
    return {maxWidth, inner.height() + p.top + p.bottom};
}

void PdfBox::paint(QPainter& painter, const QRectF& rect) const {
    const PdfInsets& p = style_.padding;
    QPainterPath shape;
    // A stroke is centred on its path, so insetting by half the border keeps the outline inside
    // the rectangle.
    const double inset = style_.borderWidth / 2;
    const QRectF edge = rect.adjusted(inset, inset, -inset, -inset);
    if (style_.radius > 0)
        shape.addRoundedRect(edge, style_.radius, style_.radius);
    else
        shape.addRect(edge);
    if (style_.fill) painter.fillPath(shape, *style_.fill);
    if (style_.borderWidth > 0) {
        QPen pen(style_.borderColor, style_.borderWidth);
        painter.strokePath(shape, pen);
    }
    if (style_.bottomBorderWidth > 0)
        painter.fillRect(QRectF(rect.left(), rect.bottom() - style_.bottomBorderWidth, rect.width(),
                                style_.bottomBorderWidth),
                         style_.bottomBorderColor);
    // Uses the same padding as measure, so the column is painted at the width it was measured
    // with.
    const QRectF inner = rect.adjusted(p.left, p.top, -p.right, -p.bottom);
    column_->paint(painter, inner);
}

QSizeF PdfColumn::measure(double maxWidth) const {
    double height = 0;
    for (const auto& child : children_) height += child->measure(maxWidth).height();
    return {maxWidth, height};
}

void PdfColumn::paint(QPainter& painter, const QRectF& rect) const {
    double y = rect.top();
    for (const auto& child : children_) {
        const double h = child->measure(rect.width()).height();
        child->paint(painter, QRectF(rect.left(), y, rect.width(), h));
        y += h;
    }
}

PdfRow::PdfRow(QList<Child> children, Cross cross)
    : children_(std::move(children)), cross_(cross) {}

// Fixed children are measured in order, each offered what the earlier ones left; flexible ones
// then split the rest equally. With 300 offered, fixed widths of 80 and 20 leave 100 for each of
// two flexible children. A fixed box, column, rule or nested row reports the full width offered
// and leaves nothing for those after it.
QList<double> PdfRow::widths(double maxWidth) const {
    QList<double> out(children_.size(), 0.0);
    double used = 0;
    int flexCount = 0;
    for (int i = 0; i < children_.size(); ++i) {
        if (children_[i].flex) {
            ++flexCount;
            continue;
        }
        out[i] = children_[i].node->measure(std::max(0.0, maxWidth - used)).width();
        used += out[i];
    }
    if (flexCount > 0) {
        const double share = std::max(0.0, maxWidth - used) / flexCount;
        for (int i = 0; i < children_.size(); ++i)
            if (children_[i].flex) out[i] = share;
    }
    return out;
}

// Heights are taken at the final widths, because text in a flexible child wraps according to its
// share.
QSizeF PdfRow::measure(double maxWidth) const {
    const QList<double> w = widths(maxWidth);
    double height = 0;
    for (int i = 0; i < children_.size(); ++i)
        height = std::max(height, children_[i].node->measure(w[i]).height());
    return {maxWidth, height};
}

void PdfRow::paint(QPainter& painter, const QRectF& rect) const {
    const QList<double> w = widths(rect.width());
    bool anyFlex = false;
    double used = 0;
    for (int i = 0; i < children_.size(); ++i) {
        anyFlex = anyFlex || children_[i].flex;
        used += w[i];
    }
    const int n = int(children_.size());
    // Widths of 60, 80 and 40 in a row of 300 leave 120, so each of the two spaces is 60. A single
    // child stays at the left.
    const double spacing = (!anyFlex && n > 1) ? std::max(0.0, rect.width() - used) / (n - 1) : 0;
    double x = rect.left();
    for (int i = 0; i < n; ++i) {
        const double h = children_[i].node->measure(w[i]).height();
        const double y =
            cross_ == Cross::center ? rect.top() + (rect.height() - h) / 2 : rect.top();
        children_[i].node->paint(painter, QRectF(x, y, w[i], h));
        x += w[i] + spacing;
    }
}

PdfImage::PdfImage(QImage image, double width, double height, double radius)
    : image_(std::move(image)), width_(width), height_(height), radius_(radius) {}

// The height is reserved even for a null image, which paints nothing.
QSizeF PdfImage::measure(double maxWidth) const { return {std::min(width_, maxWidth), height_}; }

void PdfImage::paint(QPainter& painter, const QRectF& rect) const {
    if (image_.isNull()) return;
    // A 400 by 200 image in a 100 by 100 box becomes 100 by 50 and is drawn 25 below the top.
    const QSizeF fitted = QSizeF(image_.size()).scaled(width_, height_, Qt::KeepAspectRatio);
    const QRectF target(rect.left() + (rect.width() - fitted.width()) / 2,
                        rect.top() + (height_ - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    // Keeps the rounded clip from affecting whatever is painted next.
    painter.save();
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(target, radius_, radius_);
        painter.setClipPath(clip);
    }
    painter.drawImage(target, image_);
    painter.restore();
}

PdfBarcode::PdfBarcode(QString data, double width, double height)
    : data_(std::move(data)), width_(width), height_(height) {}

QSizeF PdfBarcode::measure(double maxWidth) const { return {std::min(width_, maxWidth), height_}; }

void PdfBarcode::paint(QPainter& painter, const QRectF& rect) const {
    const auto modules = code128Modules(data_);
    // Data without an encoding leaves its space blank.
    if (!modules) return;
    int total = 0;
    for (int m : *modules) total += m;
    // The module widths are scaled to fill the box: 100 modules in a width of 200 make each module
    // 2 points wide.
    const double unit = width_ / total;
    double x = rect.left() + (rect.width() - width_) / 2;
    // The widths alternate between bar and space, starting with a bar; spaces only advance x.
    bool bar = true;
    for (int m : *modules) {
        if (bar) painter.fillRect(QRectF(x, rect.top(), m * unit, height_), Qt::black);
        x += m * unit;
        bar = !bar;
    }
}
