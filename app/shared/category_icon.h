#pragma once

#include <QIcon>
#include <QString>
#include <optional>

#include "shared/app_icon.h"

// The icon of a stored category key: one of the twelve keys a picker offers (exact,
// case-sensitive); any other key, and none, shows the restaurant icon.
AppIcon categoryAppIcon(const std::optional<QString>& key);

// The same as an icon that paints in the application palette's button text colour, so that
// it follows the theme without being made again; one shared icon per key.
const QIcon& categoryIcon(const std::optional<QString>& key);
