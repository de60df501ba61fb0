#pragma once

#include <QString>
#include <memory>

#include "core/async/task.h"
#include "core/sync/sync_asset_uploader.h"
#include "core/sync/sync_json.h"

// The image column of a received row: products.image or businesses.logo; empty for other
// tables.
QString syncImageColumn(const QString& table);

// The received row with its image marker replaced by the downloaded file's path; a marker
// that could not be downloaded stays, and a path from the server is taken out. Rows of
// other tables, or without a text image value, come back unchanged.
Task<SyncJson> materializeRowAssets(std::shared_ptr<SyncAssetUploader> assets, SyncJson row,
                                    QString rowId, QString baseUrl, QString syncCode,
                                    QString table);

// True when the row's image column holds text that is not blank: only such a row has an
// image for materializeRowAssets to resolve.
bool rowNamesImage(const SyncJson& row, const QString& table);

// True when the row's image column, trimmed, still holds a "sync_asset:" marker.
bool rowKeepsAssetMarker(const SyncJson& row, const QString& table);
