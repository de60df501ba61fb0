#include "features/settings/presentation/template_picker.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/theme/app_color_scheme.h"

namespace {

// A rounded bar of the given colour.
void _bar(QPainter& p, const QRectF& r, const QColor& color, double radius = 2) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

const QColor kDark(0x42, 0x42, 0x42), kMid(0x9E, 0x9E, 0x9E), kLight(0xE0, 0xE0, 0xE0),
    kPale(0xF5, 0xF5, 0xF5);

// Wraps to at most two lines; the rest is cut with an ellipsis.
class TwoLineLabel : public QLabel {
public:
    TwoLineLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setWordWrap(true);
        setObjectName(QStringLiteral("templateDescription"));
        setText(full_);
    }
    void setFullText(const QString& text) {
        full_ = text;
        setText(elided(width()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(elided(width()));
    }

private:
    QString elided(int width) const {
        if (width <= 0) return full_;
        QTextLayout layout(full_, font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        if (!first.isValid()) return full_;
        first.setLineWidth(width);
        QTextLine second = layout.createLine();
        if (!second.isValid()) return full_;
        second.setLineWidth(width);
        const int end = second.textStart() + second.textLength();
        layout.endLayout();
        if (end >= full_.size()) return full_;
        const QString head = full_.left(second.textStart());
        return head +
               fontMetrics().elidedText(full_.mid(second.textStart()), Qt::ElideRight, width);
    }
    QString full_;
};

}  // namespace

TemplateMiniPreview::TemplateMiniPreview(ReceiptTemplate kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setFixedHeight(76);
    setObjectName(QStringLiteral("templateMiniPreview"));
}

void TemplateMiniPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 6, 6);
    p.fillPath(frame, Qt::white);
    p.setPen(QPen(kLight, 1));
    p.drawPath(frame);
    const double w = width();
    const double cx = w / 2;
    switch (kind_) {
        case ReceiptTemplate::classic:
            _bar(p, {cx - w * 0.25, 8, w * 0.5, 6}, kDark);
            _bar(p, {cx - w * 0.18, 17, w * 0.36, 4}, kMid);
            p.fillRect(QRectF(8, 26, w - 16, 0.6), kLight);
            _bar(p, {8, 31, w * 0.4, 4}, kMid);
            _bar(p, {w - 8 - w * 0.2, 31, w * 0.2, 4}, kMid);
            _bar(p, {8, 39, w * 0.35, 4}, kMid);
            _bar(p, {w - 8 - w * 0.2, 39, w * 0.2, 4}, kMid);
            p.fillRect(QRectF(8, 48, w - 16, 0.6), kLight);
            _bar(p, {8, 54, w - 16, 14}, kDark, 4);
            _bar(p, {14, 59, w * 0.2, 4}, kLight);
            _bar(p, {w - 14 - w * 0.25, 59, w * 0.25, 4}, kLight);
            break;
        case ReceiptTemplate::modern:
            _bar(p, {1, 1, w - 2, 20}, QColor(0x21, 0x21, 0x21), 5);
            _bar(p, {cx - w * 0.2, 9, w * 0.4, 4}, kLight);
            _bar(p, {8, 27, w * 0.3, 4}, kMid);
            _bar(p, {w - 8 - w * 0.25, 27, w * 0.25, 4}, kMid);
            _bar(p, {4, 35, w - 8, 14}, kPale, 2);
            _bar(p, {8, 40, w * 0.45, 4}, kMid);
            _bar(p, {w - 8 - w * 0.18, 40, w * 0.18, 4}, kMid);
            p.setPen(QPen(QColor(0x45, 0x5A, 0x64), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(8, 54, w - 16, 15), 4, 4);
            _bar(p, {14, 59, w * 0.2, 4}, kMid);
            _bar(p, {w - 14 - w * 0.25, 59, w * 0.25, 4}, kDark);
            break;
        case ReceiptTemplate::minimal:
            _bar(p, {8, 8, w * 0.45, 6}, kDark);
            _bar(p, {8, 17, w * 0.3, 4}, kMid);
            p.fillRect(QRectF(8, 26, w - 16, 0.6), kLight);
            _bar(p, {8, 32, w * 0.4, 4}, kMid);
            _bar(p, {w - 8 - w * 0.2, 32, w * 0.2, 4}, kMid);
            _bar(p, {8, 40, w * 0.25, 4}, kLight);
            p.fillRect(QRectF(8, 50, w - 16, 0.6), kLight);
            _bar(p, {8, 57, w * 0.3, 5}, kDark);
            _bar(p, {w - 8 - w * 0.25, 57, w * 0.25, 5}, kDark);
            break;
    }
}

namespace {

int selectionDurationMs = 150;

QColor mix(const QColor& a, const QColor& b, qreal t) {
    const auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                  m(a.alpha(), b.alpha()));
}

QString templateName(const AppLocalizations& t, ReceiptTemplate kind) {
    return kind == ReceiptTemplate::classic  ? t.receiptTemplateClassic()
           : kind == ReceiptTemplate::modern ? t.receiptTemplateModern()
                                             : t.receiptTemplateMinimal();
}

QString templateDescription(const AppLocalizations& t, ReceiptTemplate kind) {
    return kind == ReceiptTemplate::classic  ? t.receiptTemplateClassicDescription()
           : kind == ReceiptTemplate::modern ? t.receiptTemplateModernDescription()
                                             : t.receiptTemplateMinimalDescription();
}

}  // namespace

void TemplateCard::setSelectionDurationMs(int ms) { selectionDurationMs = ms; }

TemplateCard::TemplateCard(const AppColorScheme& colors, ReceiptTemplate kind,
                           const AppLocalizations& t, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), cs_(colors), kind_(kind), onTap_(std::move(onTap)) {
    static const char* names[] = {"classic", "modern", "minimal"};
    setObjectName(QStringLiteral("templateCard_") + QString::fromLatin1(names[int(kind)]));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(0);
    v->addWidget(new TemplateMiniPreview(kind, this));
    v->addSpacing(8);
    name_ = new QLabel(templateName(t, kind), this);
    name_->setObjectName(QStringLiteral("templateName"));
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    v->addWidget(name_);
    v->addSpacing(3);
    auto* desc = new TwoLineLabel(templateDescription(t, kind), this);
    description_ = desc;
    QFont small = desc->font();
    small.setPixelSize(10);
    desc->setFont(small);
    desc->setMaximumHeight(desc->fontMetrics().lineSpacing() * 2 + 2);
    v->addWidget(desc);
    animation_ = new QVariantAnimation(this);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showSelection(value.toReal()); });
    showSelection(0);
}

void TemplateCard::retranslate(const AppLocalizations& t) {
    name_->setText(templateName(t, kind_));
    static_cast<TwoLineLabel*>(description_)->setFullText(templateDescription(t, kind_));
}

void TemplateCard::setSelected(bool selected, bool animate) {
    if (selected == selected_) return;
    selected_ = selected;
    animation_->stop();
    if (!animate || selectionDurationMs <= 0 || !isVisible())
        return showSelection(selected ? 1 : 0);
    animation_->setDuration(selectionDurationMs);
    animation_->setStartValue(selection_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

void TemplateCard::showSelection(qreal amount) {
    selection_ = amount;
    const AppColorScheme& cs = cs_;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, mix(cs.onSurface, cs.onPrimaryContainer, amount));
    name_->setPalette(palette);
    description_->setPalette(palette);
    update();
}

void TemplateCard::paintEvent(QPaintEvent*) {
    const AppColorScheme& cs = cs_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal border = 1 + selection_;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(mix(cs.outlineVariant, cs.primary, selection_), border));
    p.setBrush(mix(cs.surfaceContainerHighest, cs.primaryContainer, selection_));
    p.drawRoundedRect(box, 12, 12);
}

void TemplateCard::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QFrame::mouseReleaseEvent(event);
}
