/*
 * Moves product images and business logos between the device and the sync server. An upload yields
 * a marker, a fixed prefix plus the server's key, and a download turns a marker back into a local
 * file and its relative path. materialize does this for one incoming row, repair for markers
 * already stored and for a pending logo. Uploads remember the local file's digest under the
 * server's key, so a row that comes back is recognised as this device's own. The coroutines call
 * shared_from_this, so a shared_ptr must own the object.
 */
#include "core/sync/asset_transfer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <chrono>
#include <utility>
#include <vector>

#include "core/assets/logo_image_guard.h"
#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_asset_encoder.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json.h"
#include "core/utils/local_asset_paths.h"

namespace {

const QString kMarker = QString::fromLatin1(LocalAssetPaths::kSyncAssetMarker);
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// The count since the epoch in decimal digits, which are valid characters in a multipart boundary.
QByteArray microsecondsNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return QByteArray::number(
        qint64(std::chrono::duration_cast<std::chrono::microseconds>(since).count()));
}

void appendTextPart(QByteArray& body, const QByteArray& boundary, const char* name,
                    const QString& value) {
    body += "--" + boundary + kCrLf;
    body += QByteArrayLiteral("Content-Disposition: form-data; name=\"") + name + "\"" + kCrLf;
    // The empty line ends the part's headers; without it the value would be read as another
    // header.
    body += kCrLf;
    body += value.toUtf8() + kCrLf;
}

// The column of a table that can hold an asset. The empty string for other tables makes
// materialize return the payload unchanged.
QString columnFor(const QString& table) {
    if (table == QLatin1String("products")) return QStringLiteral("image");
    if (table == QLatin1String("businesses")) return QStringLiteral("logo");
    return {};
}

// NULL gives nullopt, and so does a value of another type, so a number in an image column is
// treated as no image.
std::optional<QString> textOf(const SqliteValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return std::nullopt;
}

struct MarkedRow {
    QString id;
    QString marker;
};

// Enough for every image a till pushes in a long session; past it the oldest are forgotten
// together and their rows simply download the server's copy once.
constexpr qsizetype kRememberedUploads = 1024;

// Accepts a key with or without the prefix. A marker with nothing but blanks after the prefix
// gives an empty key, which download turns away.
QString assetKeyOf(const QString& marker) {
    QString key = marker;
    if (key.startsWith(kMarker)) key = key.mid(kMarker.size());
    return key.trimmed();
}

std::vector<MarkedRow> markedRowsOf(DbSession& s, const QString& sql,
                                    const std::vector<SqliteValue>& args) {
    std::vector<MarkedRow> rows;
    for (const ResultRow& row : s.select(sql, args)) {
        const auto rowId = textOf(row.values().at(0));
        const auto marker = textOf(row.values().at(1));
        // SQLite's LIKE ignores ASCII case by default, so the queries can also return a value
        // whose prefix is in capitals. This case-sensitive test decides.
        if (rowId && marker && marker->startsWith(kMarker))
            rows.push_back(MarkedRow{*rowId, *marker});
    }
    return rows;
}

// The products of the business whose image holds a marker. The repair runs after every
// pulled page; the partial index of marked products (see secondary_indexes) keeps this
// read to those few rows instead of the whole catalogue. The condition must stay word for
// word the index's own, or SQLite cannot use it.
std::vector<MarkedRow> markedProducts(DbSession& s, const QString& businessId) {
    return markedRowsOf(s,
                        QStringLiteral("SELECT id, image FROM products WHERE business_id = ? "
                                       "AND image LIKE 'sync_asset:%' ORDER BY rowid"),
                        {businessId});
}

std::vector<MarkedRow> markedLogos(DbSession& s, const QString& businessId) {
    // The pattern is written out: SQLite prepares a statement again at every run whose LIKE
    // pattern is a bound value.
    return markedRowsOf(s,
                        QStringLiteral("SELECT id, logo FROM businesses WHERE id = ? AND logo "
                                       "LIKE 'sync_asset:%'"),
                        {businessId});
}

// The marked products and the marked logo of the business, in one job.
struct MarkedRows {
    std::vector<MarkedRow> products;
    std::vector<MarkedRow> logos;
};

}  // namespace

// Uses the same two reads as repair. The logo is looked up only when no product is marked, since
// || stops at the first true.
bool holdsAssetMarkers(DbSession& s, const QString& businessId) {
    return !markedProducts(s, businessId).empty() || !markedLogos(s, businessId).empty();
}

// Keeps the name inside its quoted header value, which a quote would end early and a line break
// would split. A quote becomes an underscore, so a"b.jpg turns into a_b.jpg, while CR and LF are
// dropped.
QString escapeMultipartFilename(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1Char('_'));
    escaped.remove(QLatin1Char('\r'));
    escaped.remove(QLatin1Char('\n'));
    return escaped;
}

QByteArray buildSyncAssetMultipartBody(const QByteArray& boundary,
                                       const SyncAssetUploadFields& fields,
                                       const QByteArray& fileBytes) {
    QByteArray body;
    appendTextPart(body, boundary, "sync_code", fields.syncCode);
    appendTextPart(body, boundary, "app_type", fields.appType);
    appendTextPart(body, boundary, "table", fields.table);
    appendTextPart(body, boundary, "row_id", fields.rowId);
    appendTextPart(body, boundary, "column", fields.column);
    // This field carries the name as it is; only the header of the file part below uses the
    // escaped form.
    appendTextPart(body, boundary, "filename", fields.fileName);
    body += "--" + boundary + kCrLf;
    body += QByteArrayLiteral("Content-Disposition: form-data; name=\"file\"; filename=\"") +
            escapeMultipartFilename(fields.fileName).toUtf8() + "\"" + kCrLf;
    body += QByteArrayLiteral("Content-Type: application/octet-stream") + kCrLf;
    body += kCrLf;
    body += fileBytes + kCrLf;
    // The two hyphens after the last boundary mark the end of the form; without them a reader
    // takes the body as cut off.
    body += "--" + boundary + "--" + kCrLf;
    return body;
}

// The business id is part of the key, so a logo pending for one business is not applied to
// another.
QString pendingBusinessLogoAssetRefKey(const QString& businessId) {
    return QStringLiteral("tallymar_pending_business_logo_asset_ref_") + businessId;
}

// Builds the local name from parts that must each match a pattern, so a slash, or a dot outside
// the extension, yields nullopt and no path. For example "products", "42", "image", ".jpg" and the
// hash "abcdef1234567890" give "products_42_image_abcdef123456.jpg".
std::optional<QString> downloadedAssetFileName(const QString& table, const QString& rowId,
                                               const QString& column, const QString& extension,
                                               const QString& hash) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    static const QRegularExpression hashPattern(QStringLiteral("^[A-Za-z0-9]{1,12}$"));
    static const QRegularExpression extensionPattern(QStringLiteral("^\\.[A-Za-z0-9]{1,10}$"));
    // Cut before the check, so a hash of 64 characters passes the 12-character pattern. An empty
    // hash is allowed and leaves its part out of the name.
    const QString shortHash = hash.left(12);
    if (!word.match(table).hasMatch() || !word.match(rowId).hasMatch() ||
        !word.match(column).hasMatch() || !extensionPattern.match(extension).hasMatch() ||
        (!shortHash.isEmpty() && !hashPattern.match(shortHash).hasMatch())) {
        return std::nullopt;
    }
    QString name = table + QLatin1Char('_') + rowId + QLatin1Char('_') + column;
    if (!shortHash.isEmpty()) name += QLatin1Char('_') + shortHash;
    return name + extension;
}

SyncAssetTransfer::SyncAssetTransfer(std::shared_ptr<const SyncContext> context)
    : context_(context), requests_(context) {}

QDir SyncAssetTransfer::supportRoot() const {
    return context_->options.assetDirectory.isEmpty() ? LocalAssetPaths::supportRoot()
                                                      : QDir(context_->options.assetDirectory);
}

QFuture<std::optional<QString>> SyncAssetTransfer::uploadAssetAndBuildMarker(
    const QString& column, const QString& localPath, const QString& rowId, const QString& pushUrl,
    const QString& syncCode, const QString& table) {
    // The coroutine takes its arguments by value, so the caller's strings may go as soon as this
    // call returns. The other public wrappers work the same way.
    return upload(column, localPath, rowId, pushUrl, syncCode, table).future();
}

QFuture<std::optional<QString>> SyncAssetTransfer::downloadAssetToLocalPath(
    const QString& marker, const QString& column, const QString& rowId, const QString& baseUrl,
    const QString& syncCode, const QString& table) {
    return download(marker, column, rowId, baseUrl, syncCode, table).future();
}

QFuture<QJsonObject> SyncAssetTransfer::materializeAssetReferencesInPayload(
    const QJsonObject& payload, const QString& rowId, const QString& baseUrl,
    const QString& syncCode, const QString& table) {
    return materialize(payload, rowId, baseUrl, syncCode, table).future();
}

QFuture<void> SyncAssetTransfer::repairLocalAssetMarkersForBusiness(const QString& businessId,
                                                                    const QString& baseUrl,
                                                                    const QString& syncCode) {
    return repair(businessId, baseUrl, syncCode).future();
}

// A logo marker kept in the preferences instead of the business row. repair downloads it and
// clears it once the row holds the file's path.
std::optional<QString> SyncAssetTransfer::pendingBusinessLogoAssetRef(const QString& businessId) {
    return context_->db->preferences().getString(pendingBusinessLogoAssetRefKey(businessId));
}

void SyncAssetTransfer::setPendingBusinessLogoAssetRef(const QString& marker,
                                                       const QString& businessId) {
    context_->db->preferences().setString(pendingBusinessLogoAssetRefKey(businessId), marker);
}

void SyncAssetTransfer::clearPendingBusinessLogoAssetRef(const QString& businessId) {
    context_->db->preferences().remove(pendingBusinessLogoAssetRefKey(businessId));
}

std::optional<QString> SyncAssetTransfer::assetFileOf(const QString& stored) const {
    const QDir support = supportRoot();
    // Starts as the support folder, so when documentsRoot throws the resolver simply gets the same
    // folder twice.
    QDir documents = support;
    try {
        documents = LocalAssetPaths::documentsRoot();
    } catch (const std::exception&) {
        // No documents folder here: only the support folder's assets count.
    }
    return LocalAssetPaths::resolveInsideAssetFolders(stored, support, documents);
}

// Tells whether the row still names the very file this device uploaded under the key. That takes a
// remembered digest, a path and not a marker in the row, and a file whose present content has the
// same SHA-256. An image changed since the upload gives false, and materialize then downloads the
// server's copy.
Task<bool> SyncAssetTransfer::holdsUploadedFile(QString key, QString rowId, QString table) {
    // Keeps the object alive across the suspension below, as the caller may drop its last
    // reference meanwhile.
    auto self = shared_from_this();
    const auto remembered = uploadedDigests_.constFind(key);
    if (remembered == uploadedDigests_.constEnd()) co_return false;
    // Copied before the co_await: another upload may insert into or clear the table while this
    // coroutine waits, which would invalidate the iterator.
    const QByteArray digest = *remembered;
    const QString sql = table == QLatin1String("businesses")
                            ? QStringLiteral("SELECT logo FROM businesses WHERE id = ?")
                            : QStringLiteral("SELECT image FROM products WHERE id = ?");
    const QFuture<std::optional<QString>> reading = context_->db->run(
        [sql, rowId](DbSession& s) { return textOf(s.selectValue(sql, {rowId})); });
    const std::optional<QString> stored = co_await awaitFuture(reading);
    if (!stored || stored->trimmed().isEmpty() || stored->startsWith(kMarker)) co_return false;
    const std::optional<QString> path = assetFileOf(stored->trimmed());
    if (!path) co_return false;
    QFile file(*path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read counts as not held, which leads to a download and not
    // to an error.
    co_return file.open(QIODevice::ReadOnly) && hash.addData(&file) && hash.result() == digest;
}

// Gives the marker on success. A file that does not resolve, one that is too large, a refusing
// answer and an exception during the exchange are logged and give nullopt. A file that resolves
// but cannot be read throws instead, so callers must expect both.
Task<std::optional<QString>> SyncAssetTransfer::upload(QString column, QString localPath,
                                                       QString rowId, QString pushUrl,
                                                       QString syncCode, QString table) {
    auto self = shared_from_this();
    // Only files of the asset folders ever leave the device.
    const std::optional<QString> path = assetFileOf(localPath);
    if (!path) {
        context_->log(QStringLiteral("Asset file missing: ") + localPath);
        co_return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlainException(QStringLiteral("Could not read ") + *path + QStringLiteral(": ") +
                             file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got without signalling a failure, so without this test a partial
    // read would be uploaded as the whole image.
    if (file.error() != QFileDevice::NoError) {
        throw PlainException(QStringLiteral("Could not read ") + *path + QStringLiteral(": ") +
                             file.errorString());
    }
    file.close();
    PreparedSyncAsset prepared;
    try {
        prepared = prepareSyncAssetUploadBytes(bytes, QFileInfo(*path).fileName());
    } catch (const SyncAssetTooLargeException& e) {
        context_->log(
            QStringLiteral("Asset upload rejected safely: %1 (%2)").arg(*path, e.displayText()));
        co_return std::nullopt;
    }

    const QByteArray boundary = QByteArrayLiteral("tallymar-") + microsecondsNow();
    SyncAssetUploadFields fields;
    fields.syncCode = syncCode;
    fields.appType = context_->options.appType;
    fields.table = table;
    fields.rowId = rowId;
    fields.column = column;
    fields.fileName = prepared.fileName;
    SyncHttpRequest request;
    request.method = SyncHttpRequest::Method::post;
    request.url = QUrl(buildSyncEndpoint(pushUrl, QStringLiteral("upload_asset.php")));
    request.body = buildSyncAssetMultipartBody(boundary, fields, prepared.bytes);
    // Must name the same boundary the body was built with, or the server cannot split the parts.
    request.contentType = QByteArrayLiteral("multipart/form-data; boundary=") + boundary;
    request.syncCode = syncCode;
    try {
        const SyncHttpResponse response = co_await requests_.send(std::move(request));
        const QString body = response.text();
        if (!response.isSuccess()) {
            requests_.logHttpResponse(QStringLiteral("upload_asset failed"), body, response.status,
                                      syncCode);
            co_return std::nullopt;
        }
        const auto answer = response.jsonObject();
        if (answer && syncAnswerOk(*answer)) {
            const QJsonValue key = answer->value(QStringLiteral("asset_key"));
            if (key.isString() && !key.toString().trimmed().isEmpty()) {
                // Checked before the insert, so the table stays at 1024 entries or fewer. The
                // upload that finds it full leaves only its own digest behind.
                if (uploadedDigests_.size() >= kRememberedUploads) uploadedDigests_.clear();
                // The digest is of the bytes as read, not of prepared.bytes, because
                // holdsUploadedFile compares it with the file on disk and preparing may alter what
                // is sent.
                uploadedDigests_.insert(
                    key.toString().trimmed(),
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
                // Trimmed like the table's key above, and assetKeyOf trims too, so the lookup
                // matches when this marker comes back with a pulled row.
                co_return kMarker + key.toString().trimmed();
            }
            context_->log(QStringLiteral("upload_asset missing asset_key: ") +
                          syncBodyPreview(body, {syncCode}));
            co_return std::nullopt;
        }
        context_->log(QStringLiteral("upload_asset invalid payload: ") +
                      syncBodyPreview(body, {syncCode}));
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("upload_asset exception: ") + errorDisplayText(e));
    }
    co_return std::nullopt;
}

// Fetches the marker's asset, stores it and gives its path relative to the support folder.
// Failures give nullopt instead of an exception, and the callers then leave the marker where it
// is, so a later repair can try again.
Task<std::optional<QString>> SyncAssetTransfer::download(QString marker, QString column,
                                                         QString rowId, QString baseUrl,
                                                         QString syncCode, QString table) {
    auto self = shared_from_this();
    const QString key = assetKeyOf(marker);
    if (key.isEmpty()) co_return std::nullopt;

    // The key is encoded so that characters such as "&" or "=" in it cannot split the query; "a/b"
    // becomes "a%2Fb".
    const QString query = QStringLiteral("asset_key=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(key)) +
                          QStringLiteral("&format=binary&app_type=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(context_->options.appType));
    const QUrl url(buildSyncEndpoint(baseUrl, QStringLiteral("download_asset.php")) +
                   QLatin1Char('?') + query);
    SyncHttpRequest request = SyncHttpRequest::get(url, syncCode);
    request.maxBodyBytes = kMaxDownloadBytes;
    try {
        const SyncHttpResponse response = co_await requests_.send(std::move(request));
        if (!response.isSuccess()) {
            requests_.logHttpResponse(QStringLiteral("download_asset failed"),
                                      QString::fromUtf8(response.body), response.status, syncCode);
            co_return std::nullopt;
        }
        if (response.body.isEmpty()) {
            context_->log(QStringLiteral("download_asset empty body for key=") + key);
            co_return std::nullopt;
        }
        // The header is brought into the form the name pattern expects: "png" becomes ".png", and
        // a missing or blank header counts as ".jpg". Characters are checked later, in
        // downloadedAssetFileName.
        QString extension =
            QString::fromUtf8(response.header("x-asset-ext").value_or(QByteArray())).trimmed();
        if (extension.isEmpty()) extension = QStringLiteral(".jpg");
        if (!extension.startsWith(QLatin1Char('.'))) extension.prepend(QLatin1Char('.'));
        const QString hash =
            QString::fromUtf8(response.header("x-content-hash").value_or(QByteArray())).trimmed();
        co_return storeDownloaded(response.body, key, column, rowId, table, extension, hash);
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("download_asset exception: ") + errorDisplayText(e));
    }
    co_return std::nullopt;
}

// Checks the picture's header, then the name, then the place the file would land, and writes only
// when all three pass. The result is folder and name joined by "/", not an absolute path, so it
// stays valid relative to the support folder.
std::optional<QString> SyncAssetTransfer::storeDownloaded(
    const QByteArray& bytes, const QString& key, const QString& column, const QString& rowId,
    const QString& table, const QString& extension, const QString& hash) {
    const bool logo = table == QLatin1String("businesses");
    // A picture whose header announces an absurd size is not stored: the receipts and the
    // cards would refuse it anyway, and the row keeps its marker (or the business its
    // earlier logo).
    if (const std::optional<QString> refusal = imageHeaderRefusal(
            bytes, logo ? QStringLiteral("logo") : QStringLiteral("product image"))) {
        context_->log(QStringLiteral("download_asset refused for key=") + key +
                      QStringLiteral(": ") + *refusal);
        return std::nullopt;
    }
    const char* folderName =
        logo ? LocalAssetPaths::kBusinessLogosFolder : LocalAssetPaths::kProductImagesFolder;
    const QDir support = supportRoot();
    const QDir folder = LocalAssetPaths::ensureFolder(support, folderName);
    const std::optional<QString> name =
        downloadedAssetFileName(table, rowId, column, extension, hash);
    // Resolves links in the folder's own path, so that the comparison with the landing place below
    // sets two canonical paths side by side. It is empty when the folder does not exist.
    const QString realFolder = QFileInfo(folder.absolutePath()).canonicalFilePath();
    if (!name || realFolder.isEmpty()) {
        context_->log(QStringLiteral("download_asset refused file name for key=") + key);
        return std::nullopt;
    }
    // The file must land directly inside the folder, also when a link of that name exists.
    const QString target = QDir(realFolder).absoluteFilePath(*name);
    const QFileInfo existing(target);
    // exists() follows links and is false for a dangling one, hence the extra isSymLink(). Such a
    // link has an empty canonical path and is refused below. A name not yet in use has no
    // canonical path either, so there the folder is resolved and the name appended.
    const QString landing = existing.exists() || existing.isSymLink()
                                ? existing.canonicalFilePath()
                                : QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() +
                                      QLatin1Char('/') + *name;
    // If the name is a link into another folder, landing lies there, its parent differs from
    // realFolder and nothing is written.
    if (landing.isEmpty() || QFileInfo(landing).absolutePath() != realFolder) {
        context_->log(QStringLiteral("download_asset refused file name for key=") + key);
        return std::nullopt;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier picture whole.
    QSaveFile out(landing);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        context_->log(QStringLiteral("download_asset exception: could not write ") + landing +
                      QStringLiteral(": ") + out.errorString());
        return std::nullopt;
    }
    return QString::fromLatin1(folderName) + QLatin1Char('/') + *name;
}

// Prepares the asset column of one incoming row. A marker of this device's own upload is removed,
// another marker is replaced by the downloaded file's path, and a marker whose download fails
// stays for repair. Blank strings and values that are not strings, such as null, pass through, so
// a cleared image is still handed on.
Task<QJsonObject> SyncAssetTransfer::materialize(QJsonObject payload, QString rowId,
                                                 QString baseUrl, QString syncCode, QString table) {
    auto self = shared_from_this();
    const QString column = columnFor(table);
    if (column.isEmpty() || !payload.contains(column)) co_return payload;
    const QJsonValue value = payload.value(column);
    if (!value.isString()) co_return payload;
    const QString text = value.toString();
    if (text.startsWith(kMarker)) {
        // This device's own upload coming back: the row keeps the file it already names.
        const QString key = assetKeyOf(text);
        const Task<bool> checking = holdsUploadedFile(key, rowId, table);
        if (co_await checking) {
            payload.remove(column);
            co_return payload;
        }
        const std::optional<QString> path =
            co_await download(text, column, rowId, baseUrl, syncCode, table);
        if (path) payload.insert(column, *path);
    } else if (!text.trimmed().isEmpty()) {
        // Text that is neither blank nor a marker, such as a file path, does not name an asset of
        // the server, so the column is dropped and not handed on.
        payload.remove(column);
    }
    co_return payload;
}

// Replaces the markers stored for one business by local files: products first, then the business
// row, then the pending logo. A failed download is skipped and keeps its marker for the next run,
// so repeating the call is harmless and takes up only what is left.
Task<void> SyncAssetTransfer::repair(QString businessId, QString baseUrl, QString syncCode) {
    auto self = shared_from_this();
    const auto store = [this](const char* sql, QString path, QString id) {
        // The job may run after this lambda has returned, so it holds copies of path and id. The
        // sql pointer refers to a string literal, which lasts as long as the program.
        return context_->db->run([sql, path, id](DbSession& s) {
            s.execute(QString::fromLatin1(sql), {path, id});
        });
    };
    const char* setImage = "UPDATE products SET image = ? WHERE id = ?";
    const char* setLogo = "UPDATE businesses SET logo = ? WHERE id = ?";
    std::vector<TableUpdate> touched;

    const QFuture<MarkedRows> reading = context_->db->run([businessId](DbSession& s) {
        MarkedRows marked;
        marked.products = markedProducts(s, businessId);
        marked.logos = markedLogos(s, businessId);
        return marked;
    });
    const MarkedRows marked = co_await awaitFuture(reading);
    const std::vector<MarkedRow>& products = marked.products;
    // The downloads one by one, then every downloaded image stored in one job.
    std::vector<std::pair<QString, QString>> images;  // path, product id
    for (const MarkedRow& row : products) {
        // The marked rows were read in a job that has already ended, so no database job of this
        // method waits on the network.
        const std::optional<QString> path =
            co_await download(row.marker, QStringLiteral("image"), row.id, baseUrl, syncCode,
                              QStringLiteral("products"));
        if (path) images.emplace_back(*path, row.id);
    }
    const bool productsTouched = !images.empty();
    if (productsTouched) {
        const QFuture<void> storing = context_->db->run([setImage, images](DbSession& s) {
            // One transaction for the whole batch instead of a commit for each product.
            s.transaction([&] {
                for (const auto& [path, id] : images) {
                    s.execute(QString::fromLatin1(setImage), {path, id});
                }
            });
        });
        co_await awaitFuture(storing);
    }

    bool businessesTouched = false;
    for (const MarkedRow& row : marked.logos) {
        const std::optional<QString> path =
            co_await download(row.marker, QStringLiteral("logo"), row.id, baseUrl, syncCode,
                              QStringLiteral("businesses"));
        if (!path) continue;
        co_await awaitFuture(store(setLogo, *path, row.id));
        // The row has just received its logo, so the pending marker is dropped. The pending value
        // is read only after this loop, which spares a second download for the same business.
        clearPendingBusinessLogoAssetRef(businessId);
        businessesTouched = true;
    }

    const std::optional<QString> pending = pendingBusinessLogoAssetRef(businessId);
    if (pending && pending->startsWith(kMarker)) {
        const std::optional<QString> path =
            co_await download(*pending, QStringLiteral("logo"), businessId, baseUrl, syncCode,
                              QStringLiteral("businesses"));
        if (path) {
            // Stored first and cleared after: if the write throws, the pending marker survives and
            // the next repair tries again.
            co_await awaitFuture(store(setLogo, *path, businessId));
            clearPendingBusinessLogoAssetRef(businessId);
            businessesTouched = true;
        }
    }

    // Updates are gathered until the writes are done and sent in one call. A run that stored
    // nothing notifies nobody.
    if (productsTouched) touched.push_back(TableUpdate{QStringLiteral("products"), std::nullopt});
    if (businessesTouched) {
        touched.push_back(TableUpdate{QStringLiteral("businesses"), std::nullopt});
    }
    if (!touched.empty()) context_->db->notifyUpdates(touched);
}
