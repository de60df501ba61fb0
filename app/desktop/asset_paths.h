#pragma once

#include <QString>

// The file of an app asset ("assets/images/logo.png"): the app's assets sit in the folder
// "data" beside the host executable.
QString appAssetFilePath(const QString& asset);
