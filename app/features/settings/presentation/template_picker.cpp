/*
 * Draws the cards for choosing a receipt template. TemplateMiniPreview paints a sketch of its
 * template; TemplateCard stacks it over a name and a description and turns a click into the onTap
 * callback. The click does not change the selection itself: setSelected() does, by moving look_
 * between 0 and 1. The callback of look_, showSelection(), recolours the texts and asks for a
 * repaint, in which paintEvent() blends border and fill by the same value. The colours are fixed
 * at construction, while retranslate() can replace the texts later.
 */
#include "features/settings/presentation/template_picker.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/elided_lines_label.h"
#include "shared/ui_motion.h"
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

}  // namespace

TemplateMiniPreview::TemplateMiniPreview(ReceiptTemplate kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setFixedHeight(76);
    setObjectName(QStringLiteral("templateMiniPreview"));
}

void TemplateMiniPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole line inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 6, 6);
    p.fillPath(frame, Qt::white);
    p.setPen(QPen(kLight, 1));
    p.drawPath(frame);
    // Horizontal sizes scale with the width, while vertical ones are fixed to the height of 76. At
    // w = 200 the classic title is 100 wide, from x = 50 to 150, and the right column runs from
    // 200 - 8 - 40 = 152 to 192, 8 short of the edge.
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
            // The pale band has to be painted before the two bars that lie on it: it covers y 35
            // to 49, they cover 40 to 44.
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

// A value other than classic and modern reads as minimal, here and in templateDescription().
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

TemplateCard::TemplateCard(const AppColorScheme& colors, ReceiptTemplate kind,
                           const AppLocalizations& t, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), cs_(colors), kind_(kind), onTap_(std::move(onTap)) {
    // Indexed by the enumerator's number, so the order must follow ReceiptTemplate, and a new
    // template needs an entry here or the read goes past the end.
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
    description_ = new ElidedLinesLabel(2, this);
    description_->setObjectName(QStringLiteral("templateDescription"));
    QFont small = description_->font();
    small.setPixelSize(10);
    description_->setFont(small);
    description_->setFullText(templateDescription(t, kind));
    v->addWidget(description_);
    // Made after the two labels because its callback recolours them and reads look_ itself. The
    // jump to 0 matches selected_, which starts false.
    look_ = new LookBlend(
        this, kSelectionMilliseconds, [this](double) { showSelection(); },
        QEasingCurve::InOutCubic);
    look_->jumpTo(0);
}

void TemplateCard::retranslate(const AppLocalizations& t) {
    name_->setText(templateName(t, kind_));
    description_->setFullText(templateDescription(t, kind_));
}

// selected_ takes the new state at once while selection() follows over the animation, so the two
// can differ for a moment. A call that changes nothing returns early and leaves a running move
// alone.
void TemplateCard::setSelected(bool selected, bool animate) {
    if (selected == selected_) return;
    selected_ = selected;
    if (animate) {
        look_->moveTo(selected ? 1 : 0);
    } else {
        look_->jumpTo(selected ? 1 : 0);
    }
}

qreal TemplateCard::selection() const { return look_->shown(); }

// Works on a copy of the card's palette and hands it to the two labels alone; border and fill
// follow through update().
void TemplateCard::showSelection() {
    const AppColorScheme& cs = cs_;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText,
                     blendedColor(cs.onSurface, cs.onPrimaryContainer, selection()));
    name_->setPalette(palette);
    description_->setPalette(palette);
    update();
}

void TemplateCard::paintEvent(QPaintEvent*) {
    const AppColorScheme& cs = cs_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal selection = this->selection();
    // The border grows with the selection, 1 wide at 0 and 2 wide at 1. The box is inset by half
    // the pen so the stroke is not cut off at the edge: at 0.5 the border is 1.5 and the inset
    // 0.75.
    const qreal border = 1 + selection;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(blendedColor(cs.outlineVariant, cs.primary, selection), border));
    p.setBrush(blendedColor(cs.surfaceContainerHighest, cs.primaryContainer, selection));
    p.drawRoundedRect(box, 12, 12);
}

// A press on the card that is released outside it does not count as a tap. onTap_ may be empty,
// but it must not delete the card, because the base handler still runs after it.
void TemplateCard::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QFrame::mouseReleaseEvent(event);
}
