#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// Every icon the catalogue screens show, by purpose, so the screens name what they mean and
// this file alone decides how it is drawn.
enum class CatalogueIcon {
    search,
    close,
    add,
    share,
    more,
    inventory,
    layers,
    services,
    store,
    check,
    hidden,
    edit,
    remove,
    folder,
    category,
    image,
    gallery,
    camera,
    scanner,
    download,
    upload,
    pdf,
    table,
    filterOff,
    lock,
    back,
};

void paintCatalogueIcon(QPainter& painter, const QRectF& rect, CatalogueIcon icon,
                        const QColor& color);
QIcon catalogueIcon(CatalogueIcon icon, const QColor& color, int size = 24);
