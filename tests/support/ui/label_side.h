#pragma once

#include <QLabel>
#include <QStyle>

// The side a label shows its text on: a label without an absolute alignment aligns by the
// direction of its own text, so a Latin text in an Arabic window may still start at the left.
inline Qt::Alignment labelTextSide(const QLabel* label) {
    const Qt::Alignment sides = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
    const Qt::Alignment a = label->alignment();
    if (a & Qt::AlignAbsolute) return a & sides;
    return QStyle::visualAlignment(
               label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, a) &
           sides;
}
