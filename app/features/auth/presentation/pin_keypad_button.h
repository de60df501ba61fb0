#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace pin_login {

// One key of the keypad: rounded, with a light splash in the primary colour.
class KeypadButton : public QPushButton {
public:
    KeypadButton(const AppTheme& theme, const QString& label, QWidget* parent)
        : QPushButton(label, parent) {
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(fontOf(theme.textTheme.titleLarge, true));
        setButtonVariant(this, AppButtonVariant::tonal);
    }
};

}  // namespace pin_login
