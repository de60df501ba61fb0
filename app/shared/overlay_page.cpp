/*
 * Parents the page to its host's top-level window and watches that window's resize events, so the
 * page is stretched to the new size before relayout() runs.
 */
#include "shared/overlay_page.h"

#include <QEvent>

OverlayPage::OverlayPage(QWidget* host) : QWidget(host->window()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    raise();
}

bool OverlayPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}
