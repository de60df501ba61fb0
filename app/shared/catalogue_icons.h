#pragma once

#include <QColor>
#include <QIcon>

#include "shared/app_icon.h"

class QPainter;
class QRectF;

// Every icon the catalogue screens show, by purpose, so the screens name what they mean and
// this file alone decides which icon of the app's set stands for it.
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
    cloud,
    brokenImage,
};

AppIcon catalogueAppIcon(CatalogueIcon icon);
void paintCatalogueIcon(QPainter& painter, const QRectF& rect, CatalogueIcon icon,
                        const QColor& color);
QIcon catalogueIcon(CatalogueIcon icon, const QColor& color, int size = 24);
