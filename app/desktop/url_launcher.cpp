/*
 * Passes an address to the system only after isLaunchableUrl() accepts it; a refusal and a failed
 * launch both give false.
 */
#include "desktop/url_launcher.h"

#include <QDesktopServices>

namespace {

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override {
        return isLaunchableUrl(url) && QDesktopServices::openUrl(url);
    }
};

}  // namespace

bool isLaunchableUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; its recipient is the path, so a bare "mailto:" is refused.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

const Provider<std::shared_ptr<UrlLauncher>> urlLauncherProvider(
    QStringLiteral("urlLauncherProvider"),
    [](Ref&) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); });
