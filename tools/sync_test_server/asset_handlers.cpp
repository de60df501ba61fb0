/*
 * Takes in files that devices upload for a column of a row, and hands them back by key. Both
 * handlers first find the business from the request header, where a retired pairing code still
 * counts, and stop there on an error. An upload is checked in full before anything is stored, then
 * put into the business's own asset map under a fresh key. A download searches that same map, so a
 * key from one business finds nothing in another.
 */
#include <QCryptographicHash>
#include <QFileInfo>
#include <QUuid>

#include "handler_support.h"
#include "multipart_form.h"
#include "script_handlers.h"

namespace {

using namespace handler_support;

// The devices never upload more than this.
constexpr qsizetype kMaxAssetBytes = 2 * 1024 * 1024;

// The lower-case suffix of the uploaded name when it is a plain short word, else "jpg".
QString extensionOf(const QString& filename) {
    // Only the part after the last dot counts: "photo.tar.GZ" gives "gz".
    const QString suffix = QFileInfo(filename).suffix().toLower();
    if (suffix.isEmpty() || suffix.size() > 8) return QStringLiteral("jpg");
    for (const QChar c : suffix) {
        // isLetterOrNumber also accepts letters such as "é", so the second test limits the suffix
        // to ASCII.
        if (!c.isLetterOrNumber() || c.unicode() > 127) return QStringLiteral("jpg");
    }
    return suffix;
}

// A missing field and a blank one both come back empty, so callers need a single isEmpty test.
QString fieldText(const std::vector<MultipartPart>& parts, const char* name) {
    return QString::fromUtf8(multipartField(parts, name).value_or(QByteArray())).trimmed();
}

}  // namespace

namespace script_handlers {

// Keeps the file in memory under a new key; the bytes never touch the disk.
HttpReply uploadAsset(SyncServerState& state, const HttpRequest& request) {
    const auto found =
        businessFromHeader(state, request, SyncServerState::CodeMatch::currentOrRetired);
    if (found.error) return *found.error;
    const auto parts = parseMultipartForm(request.header("Content-Type"), request.body);
    if (!parts) return HttpReply::error(400, QStringLiteral("expected a multipart/form-data body"));

    StoredAsset asset;
    asset.table = fieldText(*parts, "table");
    asset.rowId = fieldText(*parts, "row_id");
    asset.column = fieldText(*parts, "column");
    const MultipartPart* file = nullptr;
    for (const MultipartPart& part : *parts) {
        // A "file" part without a filename is passed over, and of several with one the last wins.
        // The pointer refers into parts, which must stay unchanged while it is used.
        if (part.name == "file" && part.filename) file = &part;
    }
    if (asset.table.isEmpty() || asset.rowId.isEmpty() || asset.column.isEmpty() || !file ||
        file->data.isEmpty()) {
        return HttpReply::error(400, QStringLiteral("table, row_id, column and file are required"));
    }
    // Exactly 2 MiB (2097152 bytes) is still accepted.
    if (file->data.size() > kMaxAssetBytes) {
        return HttpReply::error(413, QStringLiteral("asset too large"));
    }
    // The form's own "filename" field goes before the name given with the file part.
    QString filename = fieldText(*parts, "filename");
    if (filename.isEmpty()) filename = QString::fromUtf8(*file->filename);
    asset.extension = extensionOf(filename);
    asset.bytes = file->data;
    asset.digest = QString::fromLatin1(
        QCryptographicHash::hash(asset.bytes, QCryptographicHash::Sha256).toHex());

    // Id128 writes the key as 32 hex digits without braces or hyphens.
    const QString key = QUuid::createUuid().toString(QUuid::Id128);
    Json reply = Json::object();
    reply["ok"] = true;
    reply["asset_key"] = key.toStdString();
    reply["content_hash"] = asset.digest.toStdString();
    // Moved in last, since the reply above still reads the digest from asset.
    found.business->assets[key] = std::move(asset);
    return HttpReply::json(reply);
}

HttpReply downloadAsset(SyncServerState& state, const HttpRequest& request) {
    const auto found =
        businessFromHeader(state, request, SyncServerState::CodeMatch::currentOrRetired);
    if (found.error) return *found.error;
    const QString key = request.queryValue(QStringLiteral("asset_key")).trimmed();
    if (key.isEmpty()) return HttpReply::error(400, QStringLiteral("missing asset_key"));
    const QString format = request.queryValue(QStringLiteral("format"));
    if (!format.isEmpty() && format != QLatin1String("binary")) {
        return HttpReply::error(400, QStringLiteral("unsupported format"));
    }
    const auto it = found.business->assets.find(key);
    if (it == found.business->assets.end()) {
        return HttpReply::error(404, QStringLiteral("unknown asset"));
    }
    HttpReply reply;
    reply.contentType = "application/octet-stream";
    reply.body = it->second.bytes;
    reply.headers = {{"x-asset-ext", it->second.extension.toUtf8()},
                     {"x-content-hash", it->second.digest.toUtf8()}};
    return reply;
}

}  // namespace script_handlers
