#pragma once

#include <QString>

class QCheckBox;
class QWidget;

// The app's switch: a check box that the app style draws with a track and a knob, so it keeps a
// check box's keyboard focus, accessible role and state, and signals.
QCheckBox* newAppSwitch(QWidget* parent, const QString& objectName = QString());
