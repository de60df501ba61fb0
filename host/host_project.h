#pragma once

#include <QString>
#include <string>
#include <vector>

// Where the app lives: the folder "data" beside the executable, holding the app library and its
// assets, and the arguments handed to the app's entry point.
struct HostProject {
    QString dataFolder;
    QString assetsFolder;
    QString appLibrary;
    std::vector<std::string> arguments;

    static HostProject besideExecutable(const QString& executableFolder,
                                        std::vector<std::string> arguments);
};
