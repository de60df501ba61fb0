/*
 * Builds a script's URL by plain joining or by swapping the last path segment.
 */
#include "core/sync/sync_endpoint.h"

#include <QStringList>
#include <QUrl>

QString buildSyncEndpoint(const QString& base, const QString& script) {
    const QString trimmed = base.trimmed();
    QUrl url(trimmed);
    if (url.path().endsWith(QLatin1String(".php"))) {
        QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty()) segments.removeLast();
        segments << script;
        url.setPath(QLatin1Char('/') + segments.join(QLatin1Char('/')));
        url.setQuery(QString());
        return url.toString();
    }
    return trimmed.endsWith(QLatin1Char('/')) ? trimmed + script
                                              : trimmed + QLatin1Char('/') + script;
}
