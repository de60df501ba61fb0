/*
 * Keeps one widget at a time in a layout without margins.
 */
#include "shared/app_bar_account_slot.h"

#include <QHBoxLayout>

AppBarAccountSlot::AppBarAccountSlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appBarAccountSlot"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void AppBarAccountSlot::setContent(QWidget* content) {
    // Null if the old widget was already destroyed elsewhere, as content_ is a QPointer.
    delete content_;
    content_ = content;
    if (content) layout_->addWidget(content);
}
