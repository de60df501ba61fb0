/*
 * Resolves the image reference in a row received from the server, and answers whether a row has
 * one. materializeRowAssets first asks rowNamesImage, then passes that one column through the
 * uploader and writes the answer back into its own copy of the row. rowKeepsAssetMarker can be
 * asked of the result to see whether a marker is still there.
 */
#include "core/sync/pulled_assets.h"

#include <QJsonObject>

namespace {

const QString kMarker = QStringLiteral("sync_asset:");

}  // namespace

// Must name the same tables as imageKey: one added only there would pass rowNamesImage and reach
// materializeRowAssets with an empty column name.
QString syncImageColumn(const QString& table) {
    if (table == QLatin1String("products")) return QStringLiteral("image");
    if (table == QLatin1String("businesses")) return QStringLiteral("logo");
    return {};
}

// The parameters are taken by value, so they live in the coroutine and outlast the await.
Task<SyncJson> materializeRowAssets(std::shared_ptr<SyncAssetUploader> assets, SyncJson row,
                                    QString rowId, QString baseUrl, QString syncCode,
                                    QString table) {
    if (!assets || !rowNamesImage(row, table)) co_return row;
    const QString column = syncImageColumn(table);
    const std::string key = column.toStdString();
    // The check above makes this read sound: the key exists and holds text.
    const QString value = QString::fromStdString(row[key].get<std::string>());
    QJsonObject payload;
    payload.insert(column, value);
    const QFuture<QJsonObject> resolving =
        assets->materializeAssetReferencesInPayload(payload, rowId, baseUrl, syncCode, table);
    const QJsonObject resolved = co_await awaitFuture(resolving);
    const QJsonValue result = resolved.value(column);
    if (result.isString()) {
        row[key] = result.toString().toStdString();
    } else {
        // A null or absent answer removes the key altogether instead of storing a null.
        row.erase(key);
    }
    co_return row;
}

namespace {

// The image column as the payload spells it; none for tables without one. Asked of every
// pulled row, so no text is made for it.
const char* imageKey(const QString& table) {
    if (table == QLatin1String("products")) return "image";
    if (table == QLatin1String("businesses")) return "logo";
    return nullptr;
}

}  // namespace

bool rowNamesImage(const SyncJson& row, const QString& table) {
    const char* key = imageKey(table);
    if (!key) return false;
    const auto it = row.find(key);
    return it != row.end() && it->is_string() &&
           !QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
}

bool rowKeepsAssetMarker(const SyncJson& row, const QString& table) {
    const char* key = imageKey(table);
    if (!key) return false;
    const auto it = row.find(key);
    // Blanks around the marker don't matter: "  sync_asset:x" counts, "x sync_asset:" does not.
    return it != row.end() && it->is_string() &&
           QString::fromStdString(it->get<std::string>()).trimmed().startsWith(kMarker);
}
