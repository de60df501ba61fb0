#include "shared/centred_tab_bar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace {

// The icon and the label of one tab as one block centred in the tab: the icon first, at the
// start side of the layout.
struct TabParts {
    QRect icon;
    QRect label;
};

TabParts partsOf(const QStyleOptionTab& option, Qt::LayoutDirection direction, int gap) {
    const QRect tab = option.rect;
    const int textWidth = option.fontMetrics.horizontalAdvance(option.text);
    const bool hasIcon = !option.icon.isNull();
    const int iconWidth = hasIcon ? option.iconSize.width() : 0;
    const int lead = hasIcon ? iconWidth + gap : 0;
    const int blockLeft = tab.center().x() + 1 - (lead + textWidth) / 2;
    // The label's room keeps the tab's width, shifted so its centre is the label's centre.
    const int shift = lead / 2;
    TabParts parts;
    if (direction == Qt::RightToLeft) {
        parts.label = tab.translated(-shift, 0);
        if (hasIcon) {
            parts.icon = QRect(blockLeft + textWidth + gap,
                               tab.center().y() + 1 - option.iconSize.height() / 2, iconWidth,
                               option.iconSize.height());
        }
    } else {
        parts.label = tab.translated(shift, 0);
        if (hasIcon) {
            parts.icon = QRect(blockLeft, tab.center().y() + 1 - option.iconSize.height() / 2,
                               iconWidth, option.iconSize.height());
        }
    }
    return parts;
}

}  // namespace

QRect CentredTabBar::iconRect(int index) const {
    QStyleOptionTab option;
    initStyleOption(&option, index);
    return partsOf(option, layoutDirection(), kGap).icon;
}

QPoint CentredTabBar::labelCentre(int index) const {
    QStyleOptionTab option;
    initStyleOption(&option, index);
    return partsOf(option, layoutDirection(), kGap).label.center();
}

void CentredTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    if (drawBase()) {
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = shape();
        base.documentMode = documentMode();
        for (int i = 0; i < count(); ++i) base.tabBarRect |= tabRect(i);
        base.selectedTabRect = tabRect(currentIndex());
        painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    }
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        const TabParts parts = partsOf(option, layoutDirection(), kGap);
        const QIcon icon = option.icon;
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        if (!icon.isNull()) {
            const QIcon::Mode mode = isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled;
            icon.paint(&painter, parts.icon, Qt::AlignCenter, mode);
        }
        // The label is moved by moving the painter: the style sheet's style lays the label out
        // in the tab's own rectangle whatever rectangle the option gives, so the icon drawn
        // before it covered its first letter.
        const QPoint shift = parts.label.topLeft() - option.rect.topLeft();
        painter.save();
        painter.translate(shift);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        painter.restore();
    }
}
