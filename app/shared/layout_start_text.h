#pragma once

#include <QLabel>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

// Text at the start of the line by the layout direction, whatever script the text is in: a
// Latin name, a number or an amount sits at the right in an Arabic window, as the Arabic
// around it does. Qt by itself aligns a label by the direction of its own text and shapes
// painted text in the painter's direction; these helpers keep the two apart.

// Flags for QPainter::drawText: `alignment` read in `layout` (Qt::AlignLeading is the start
// side, Qt::AlignTrailing the end) as an absolute side, and the text shaped in its own
// direction, so a trailing ellipsis or bracket stays where the text puts it.
int layoutAlignedTextFlags(Qt::LayoutDirection layout, const QString& text,
                           Qt::Alignment alignment);

// `text` (an amount, a code) set off as a left-to-right run inside a right-to-left sentence,
// so "$15.95" stays "$15.95" after Arabic words; unchanged in a left-to-right layout, where
// no run can be turned around.
QString isolateLeftToRight(Qt::LayoutDirection layout, const QString& text);
// `text` (a name typed by a user, in any script) set off inside a right-to-left sentence as a
// run in the direction of its own first letter, so a Latin name keeps its order and the
// sentence's punctuation stays outside it; unchanged in a left-to-right layout.
QString isolateByFirstLetter(Qt::LayoutDirection layout, const QString& text);

// Keeps `label` aligned to the side `alignment` names in its layout direction (Qt::AlignLeading
// for the start, Qt::AlignTrailing for the end), also after the direction changes.
void alignByLayoutDirection(QLabel* label,
                            Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter);
// The same for what is typed in a field or a text box: a Latin address in an Arabic form
// starts at the right, beside its label, not at the far left.
void alignByLayoutDirection(QLineEdit* field,
                            Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter);
void alignByLayoutDirection(QPlainTextEdit* box, Qt::Alignment alignment = Qt::AlignLeading);

// A one-line label that ends in an ellipsis when its text is wider than its room, instead of
// being cut mid-letter, and that may be narrowed below its text's width. The full text stays
// its text() and its tooltip's business. Aligned by the layout direction as above.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as painted now: the full text or its elided form.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
