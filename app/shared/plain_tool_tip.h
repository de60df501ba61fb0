#pragma once

#include <QString>

// A tooltip that shows `text` as it is. Qt takes a tooltip that looks like markup for rich
// text, so a product name synced from another device could draw an image there; such a text
// is handed over escaped. Any other text is returned unchanged.
QString plainToolTip(const QString& text);
