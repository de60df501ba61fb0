/*
 * Finds texts that need more pixels than their widgets give them, and reports each as a readable
 * line; an empty list means none was found. One check compares widths, or heights where a label
 * wraps, and the other the height of the letters themselves. Both look at the visible widgets
 * below the root, not at the root itself, so the window must be shown and laid out first. Sizes
 * follow the fonts and style in force, so a ScopedAppTheme has to outlive the check.
 */
#include "support/ui/cut_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QToolButton>

#include "shared/elided_on_purpose.h"
#include "ui/theme/apply_app_theme.h"

namespace {

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

QString cut(const QWidget* w, const QString& text, int needed, int has) {
    return QStringLiteral("%1 '%2' needs %3 px, has %4").arg(nameOf(w), text).arg(needed).arg(has);
}

// The room a line edit leaves its text: the contents without its margins and the icons on its
// sides.
int roomOf(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    // A field without a frame reports a line width of 0, so the style takes nothing off for one.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    QRect box = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    box.adjust(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    for (const QWidget* side : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!side->isVisible()) continue;
        const QRect g = side->geometry();
        // The half of the field that holds the icon's centre decides which edge moves, whatever
        // the layout direction. In a field 200 wide, an icon covering 170 to 189 has its centre at
        // 179 and pulls the right edge in to 169.
        if (g.center().x() < edit->width() / 2)
            box.setLeft(std::max(box.left(), g.right() + 1));
        else
            box.setRight(std::min(box.right(), g.left() - 1));
    }
    return box.width() - 4;  // the line edit's own horizontal margin on each side
}

}  // namespace

// The current look is saved in the initialisers, which run before the body replaces it.
ScopedAppTheme::ScopedAppTheme(const AppTheme& theme)
    : styleSheet_(qApp->styleSheet()),
      palette_(QApplication::palette()),
      font_(QApplication::font()) {
    applyAppTheme(theme);
}

ScopedAppTheme::~ScopedAppTheme() {
    qApp->setStyleSheet(styleSheet_);
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
}

QStringList cutTexts(const QWidget* root) {
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || elidesOnPurpose(w)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QString text = label->text();
            // For a label set to rich text, text() returns the markup, whose width says nothing
            // about what is drawn.
            if (text.isEmpty() || label->textFormat() == Qt::RichText) continue;
            const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                             -label->margin(), -label->margin());
            // A wrapping label runs out of height rather than width, so it is asked how high it
            // must be at its present width.
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height()) out << cut(w, text, needed, label->height());
                continue;
            }
            const int needed = label->fontMetrics().horizontalAdvance(text);
            if (needed > box.width()) out << cut(w, text, needed, box.width());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            // Other kinds of button, such as radio buttons, are not measured.
            if (!qobject_cast<const QPushButton*>(w) && !qobject_cast<const QToolButton*>(w) &&
                !qobject_cast<const QCheckBox*>(w))
                continue;
            // The size hint covers the padding and icon as well as the text, so it is compared
            // with the button's whole width.
            const int needed = button->sizeHint().width();
            if (needed > button->width()) out << cut(w, button->text(), needed, button->width());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            const QString hint = edit->placeholderText();
            // The hint is drawn only while the field is empty.
            if (!edit->text().isEmpty() || hint.isEmpty()) continue;
            const int needed = edit->fontMetrics().horizontalAdvance(hint);
            const int room = roomOf(edit);
            if (needed > room) out << cut(w, hint, needed, room);
        }
    }
    return out;
}

// Unlike cutTexts, this does not leave out labels that elide on purpose.
QStringList lettersCutAtTopOrBottom(const QWidget* root) {
    QStringList out;
    for (const auto* label : root->findChildren<const QLabel*>()) {
        const QString text = label->text();
        if (!label->isVisible() || text.isEmpty() || label->wordWrap() ||
            text.contains(QLatin1Char('\n')) || label->textFormat() == Qt::RichText) {
            continue;
        }
        // This is the height of the marks these very letters make, not the font's line height, so
        // a label lower than a full line passes as long as its own letters fit. Only heights are
        // compared: ink of 18 in a room of 16 is reported.
        const int ink = label->fontMetrics().tightBoundingRect(text).height();
        const int room = label->contentsRect().height();
        if (ink > room) {
            out << QStringLiteral("%1 '%2' needs %3 px high, has %4")
                       .arg(nameOf(label), text)
                       .arg(ink)
                       .arg(room);
        }
    }
    return out;
}
