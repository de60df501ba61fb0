#pragma once

#include <QUrl>
#include <memory>

#include "core/state/provider.h"

// Opens web and mail addresses with the system's default handler.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the address was refused or the system could not open it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// True only for a valid http, https or mailto address: nothing else (files, custom schemes
// that start programs) is ever handed to the system.
bool isLaunchableUrl(const QUrl& url);

extern const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider;
