#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

// A small box layout for receipt documents, in points: measure first, then paint.
// Every node fills the width its parent gives it and places its own content inside.

struct PdfTextStyle {
    double size = 12;
    bool bold = false;
    QColor color = Qt::black;
    double letterSpacing = 0;
    double lineHeight = 0;  // multiple of the size; 0 keeps the font's own line height

    PdfTextStyle withBold() const;
    PdfTextStyle withColor(const QColor& c) const;
};

struct PdfInsets {
    double left = 0, top = 0, right = 0, bottom = 0;
    static PdfInsets all(double v) { return {v, v, v, v}; }
    static PdfInsets symmetric(double h, double v) { return {h, v, h, v}; }
};

class PdfNode {
public:
    virtual ~PdfNode() = default;
    // Size of the node given at most `maxWidth`; the width is the node's natural width.
    virtual QSizeF measure(double maxWidth) const = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
    // What the node is, for tests that inspect a template: "text", "gap", "box", ...
    virtual QString kind() const = 0;
};
using PdfNodePtr = std::shared_ptr<const PdfNode>;
using PdfNodes = QList<PdfNodePtr>;

enum class PdfAlign { left, center, right };

class PdfText : public PdfNode {
public:
    PdfText(QString text, PdfTextStyle style, PdfAlign align = PdfAlign::left);
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("text"); }
    const QString& text() const { return text_; }
    const PdfTextStyle& style() const { return style_; }
    PdfAlign align() const { return align_; }

private:
    QString text_;
    PdfTextStyle style_;
    PdfAlign align_;
};

// A text that one line holds as it stands (no break, no right-to-left or joining script):
// its advance in points; none when it needs a text layout.
std::optional<double> pdfPlainLineAdvance(const QString& text, const PdfTextStyle& style);
// The height of one line of the style.
double pdfLineHeight(const PdfTextStyle& style);
// Draws a text measured by pdfPlainLineAdvance on one line of `rect`, without a text layout.
void paintPdfPlainLine(QPainter& painter, const QString& text, double advance,
                       const PdfTextStyle& style, PdfAlign align, const QRectF& rect);

// Empty space: vertical in a column, horizontal in a row.
class PdfGap : public PdfNode {
public:
    explicit PdfGap(double size) : size_(size) {}
    QSizeF measure(double) const override { return {size_, size_}; }
    void paint(QPainter&, const QRectF&) const override {}
    QString kind() const override { return QStringLiteral("gap"); }
    double size() const { return size_; }

private:
    double size_;
};

// A horizontal line of `thickness` in the middle of a band `height` high.
class PdfRule : public PdfNode {
public:
    PdfRule(double height, double thickness, QColor color);
    QSizeF measure(double maxWidth) const override { return {maxWidth, height_}; }
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("rule"); }
    double thickness() const { return thickness_; }
    QColor color() const { return color_; }

private:
    double height_, thickness_;
    QColor color_;
};

struct PdfBoxStyle {
    std::optional<QColor> fill;
    double borderWidth = 0;
    QColor borderColor;
    double radius = 0;
    PdfInsets padding;
    double bottomBorderWidth = 0;  // a rule along the bottom edge only
    QColor bottomBorderColor;
};

class PdfColumn;

// A box the full width: fill, border, rounded corners, inner padding, one column inside.
class PdfBox : public PdfNode {
public:
    PdfBox(PdfBoxStyle style, PdfNodes children);
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("box"); }
    const PdfBoxStyle& style() const { return style_; }
    const PdfNodes& children() const;

private:
    PdfBoxStyle style_;
    std::shared_ptr<const PdfColumn> column_;
};

// Children stacked from the top, each given the full width.
class PdfColumn : public PdfNode {
public:
    explicit PdfColumn(PdfNodes children) : children_(std::move(children)) {}
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("column"); }
    const PdfNodes& children() const { return children_; }

private:
    PdfNodes children_;
};

// Children side by side. Flexible children share the free width; without one the
// children are pushed apart (first at the left, last at the right).
class PdfRow : public PdfNode {
public:
    struct Child {
        PdfNodePtr node;
        bool flex = false;
    };
    enum class Cross { top, center };
    PdfRow(QList<Child> children, Cross cross);
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("row"); }
    const QList<Child>& children() const { return children_; }

private:
    QList<double> widths(double maxWidth) const;
    QList<Child> children_;
    Cross cross_;
};

// An image fitted inside a fixed box (proportions kept), the box centred.
class PdfImage : public PdfNode {
public:
    PdfImage(QImage image, double width, double height, double radius = 0);
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("image"); }
    QSizeF boxSize() const { return {width_, height_}; }
    QSize imageSize() const { return image_.size(); }

private:
    QImage image_;
    double width_, height_, radius_;
};

// A Code 128 barcode, black bars in a fixed box, centred, without text.
class PdfBarcode : public PdfNode {
public:
    PdfBarcode(QString data, double width, double height);
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;
    QString kind() const override { return QStringLiteral("barcode"); }
    const QString& data() const { return data_; }
    QSizeF boxSize() const { return {width_, height_}; }

private:
    QString data_;
    double width_, height_;
};

template <class T, class... Args>
PdfNodePtr make(Args&&... args) {
    return std::make_shared<const T>(std::forward<Args>(args)...);
}
