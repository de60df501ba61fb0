/*
 * Sizes the button and puts it in the page's end corner; it does not follow later resizes, so it
 * must be called again after one.
 */
#include "shared/floating_action.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

void placeFloatingAction(QWidget* button, const QWidget* page) {
    button->adjustSize();
    const QSize size(std::max(160, button->sizeHint().width() + 24), 52);
    const QRect atTheRight(page->width() - size.width() - 16, page->height() - size.height() - 16,
                           size.width(), size.height());
    // On an 800 px wide page a 160 px button gets x 624, which mirrors to 16.
    button->setGeometry(QStyle::visualRect(page->layoutDirection(), page->rect(), atTheRight));
    button->raise();
}
