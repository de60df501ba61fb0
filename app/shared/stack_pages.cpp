/*
 * Switches a stack to one page and sets the other pages' vertical policy to Ignored, so that their
 * size hints no longer hold the stack's height up.
 */
#include "shared/stack_pages.h"

#include <QStackedWidget>

void showStackPage(QStackedWidget* stack, QWidget* page) {
    for (int i = 0; i < stack->count(); ++i) {
        QWidget* each = stack->widget(i);
        const QSizePolicy::Policy vertical =
            each == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        if (each->sizePolicy().verticalPolicy() != vertical) {
            each->setSizePolicy(each->sizePolicy().horizontalPolicy(), vertical);
        }
    }
    stack->setCurrentWidget(page);
    stack->updateGeometry();
}
