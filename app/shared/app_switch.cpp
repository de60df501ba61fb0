/*
 * Makes an ordinary check box and tags it through a dynamic property, leaving the drawing to the
 * style.
 */
#include "shared/app_switch.h"

#include <QCheckBox>

#include "ui/theme/app_style_roles.h"

QCheckBox* newAppSwitch(QWidget* parent, const QString& objectName) {
    auto* box = new QCheckBox(parent);
    if (!objectName.isEmpty()) box->setObjectName(objectName);
    box->setProperty(kAppRoleProperty, QStringLiteral("switch"));
    return box;
}
