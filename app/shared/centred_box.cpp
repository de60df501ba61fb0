/*
 * Centres content by recomputing the row's side margins at each width change.
 */
#include "shared/centred_box.h"

#include <QHBoxLayout>
#include <QResizeEvent>

CentredBox::CentredBox(int maxWidth, QWidget* parent, QMargins base)
    : QWidget(parent), maxWidth_(maxWidth), base_(base), row_(new QHBoxLayout(this)) {
    row_->setSpacing(0);
    place(width());
}

void CentredBox::resizeEvent(QResizeEvent* event) {
    place(event->size().width());
    QWidget::resizeEvent(event);
}

void CentredBox::place(int width) {
    // With a maximum of 600, a width of 1000 gives 200 a side; 500 gives 0, leaving the base
    // margins.
    const int side = qMax(0, (width - maxWidth_) / 2);
    row_->setContentsMargins(qMax(base_.left(), side), base_.top(), qMax(base_.right(), side),
                             base_.bottom());
}
