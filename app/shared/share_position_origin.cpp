#include "shared/share_position_origin.h"

#include <QScreen>
#include <QWidget>

QRect sharePositionOrigin(const QWidget* context) {
    if (!context) return QRect(0, 0, 1, 1);
    const QWidget* window = context->window();
    // A widget that is not shown yet has not been laid out: its geometry means nothing.
    if (context->isVisible() && context->width() > 1 && context->height() > 1) {
        return QRect(context->mapTo(window, QPoint(0, 0)), context->size());
    }
    if (window && window->isVisible() && window->width() > 0 && window->height() > 0) {
        return QRect(QPoint(0, 0), window->size());
    }
    if (const QScreen* screen = context->screen()) {
        const QSize size = screen->size();  // logical: physical pixels over the pixel ratio
        if (size.width() > 0 && size.height() > 0) return QRect(QPoint(0, 0), size);
    }
    return QRect(0, 0, 1, 1);
}
