#include "core/sync/asset_transfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "core/assets/logo_image_guard.h"
#include "support/ui/picture_files.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

using picture_files::png;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class AssetTransferTest : public SyncEngineTest {
protected:
    SyncAssetUploader& transfer() {
        if (!engine) makeEngine();
        return engine->assetTransfer();
    }
    std::optional<QString> download(const QString& marker, const QString& table = "products",
                                    const QString& rowId = "p1") {
        const QString column = table == "businesses" ? "logo" : "image";
        auto f = transfer().downloadAssetToLocalPath(marker, column, rowId,
                                                     server.baseUrl().toString(), kCode, table);
        waitFor(f);
        return f.result();
    }
    // An asset the server holds for the business, uploaded by hand.
    QString serverAsset(const QByteArray& bytes, const QString& ext = "png") {
        if (!serverBusiness()) server.state().createBusiness(kBusiness, kCode);
        StoredAsset asset;
        asset.bytes = bytes;
        asset.extension = ext;
        asset.digest = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        const QString key = QStringLiteral("k%1").arg(serverBusiness()->assets.size());
        serverBusiness()->assets[key] = asset;
        return key;
    }
};

TEST(AssetMultipart, TheBodyIsFramedByteForByteAndOnlyTheFilePartsNameIsEscaped) {
    SyncAssetUploadFields fields{"K7QX2MZP9A", "", "products", "p1", "image", "a\"b\r\n.jpg"};
    const QByteArray body = buildSyncAssetMultipartBody("tm-1", fields, QByteArray("\x01\x02", 2));
    const QByteArray expected =
        "--tm-1\r\nContent-Disposition: form-data; name=\"sync_code\"\r\n\r\nK7QX2MZP9A\r\n"
        "--tm-1\r\nContent-Disposition: form-data; name=\"app_type\"\r\n\r\n\r\n"
        "--tm-1\r\nContent-Disposition: form-data; name=\"table\"\r\n\r\nproducts\r\n"
        "--tm-1\r\nContent-Disposition: form-data; name=\"row_id\"\r\n\r\np1\r\n"
        "--tm-1\r\nContent-Disposition: form-data; name=\"column\"\r\n\r\nimage\r\n"
        "--tm-1\r\nContent-Disposition: form-data; name=\"filename\"\r\n\r\na\"b\r\n.jpg\r\n"
        "--tm-1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a_b.jpg\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n\x01\x02\r\n"
        "--tm-1--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(escapeMultipartFilename("plain.png"), "plain.png");
}

TEST(AssetFileNames, OnlyPlainPartsMakeANameInsideTheFolder) {
    struct Case {
        const char* rowId;
        const char* extension;
        const char* hash;
        const char* name;  // null: refused
    };
    const Case cases[] = {
        {"p1", ".jpg", "", "products_p1_image.jpg"},
        {"p1", ".png", "abcd1234", "products_p1_image_abcd1234.png"},
        {"p1", ".jpg", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
         "products_p1_image_0123456789ab.jpg"},
        {"../p1", ".jpg", "", nullptr},
        {"p1", ".jpg", "ab/../../x", nullptr},
        {"p1", "./../x", "", nullptr},
        {"p1", ".j\\pg", "", nullptr},
        {"p 1", ".jpg", "", nullptr},
    };
    for (const Case& c : cases) {
        const auto name =
            downloadedAssetFileName("products", c.rowId, "image", c.extension, c.hash);
        if (c.name == nullptr) {
            EXPECT_FALSE(name.has_value()) << c.rowId << c.extension << c.hash;
        } else {
            EXPECT_EQ(name.value_or("<none>"), c.name);
        }
    }
}

TEST_F(AssetTransferTest, TwoDevicesExchangeAProductImageAndALogoThroughTheServer) {
    // Device A: a business with a logo and a product with an image, both in its folders.
    addBusiness();
    // Without the one-time snapshot reconciliation, which would take the rows back from the
    // server with their markers.
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    const QByteArray logo = png(40, 20, QColor(10, 20, 30, 128));
    const QByteArray image = png(30, 30, Qt::red);
    writeFile(t.dir.file("business_logos/mine.png"), logo);
    writeFile(t.dir.file("product_images/tea.png"), image);
    t.exec("UPDATE businesses SET logo = 'business_logos/mine.png' WHERE id = ?",
           {QString(kBusiness)});
    addProduct("p1", kBusiness, QStringLiteral("product_images/tea.png"));
    runPass();
    ASSERT_TRUE(logged("Sync run completed successfully")) << logs.join('\n').toStdString();
    EXPECT_EQ(requests("upload_asset.php"), 2);
    const QString productMarker = QString::fromStdString(serverRow("products", "p1")->at("image"));
    const QString logoMarker =
        QString::fromStdString(serverRow("businesses", kBusiness)->at("logo"));
    ASSERT_TRUE(productMarker.startsWith("sync_asset:")) << productMarker.toStdString();
    ASSERT_TRUE(logoMarker.startsWith("sync_asset:")) << logoMarker.toStdString();
    // The local rows keep their paths: the pass pulled its own uploads back without
    // downloading them.
    EXPECT_EQ(t.text("SELECT image FROM products WHERE id = 'p1'"), "product_images/tea.png");
    EXPECT_EQ(t.text("SELECT logo FROM businesses"), "business_logos/mine.png");
    EXPECT_EQ(requests("download_asset.php"), 0);
    // Once the local file is no longer the one uploaded, the server's copy is taken.
    writeFile(t.dir.file("product_images/tea.png"), png(5, 5, Qt::blue));
    auto own = transfer().materializeAssetReferencesInPayload(QJsonObject{{"image", productMarker}},
                                                              "p1", server.baseUrl().toString(),
                                                              kCode, "products");
    waitFor(own);
    EXPECT_TRUE(own.result().value("image").toString().startsWith("product_images/products_p1_"))
        << own.result().value("image").toString().toStdString();

    // Device B: the pulled product payload gets its file, the business row its logo through
    // the repair of the marker it stored.
    TestDb b;
    SyncServiceOptions o = options();
    o.assetDirectory = b.dir.path();
    auto second = SyncService::create(b.db, o);
    QJsonObject payload{{"id", "p1"}, {"name", "Tea"}, {"image", productMarker}};
    auto materialized = second->assetTransfer().materializeAssetReferencesInPayload(
        payload, "p1", server.baseUrl().toString(), kCode, "products");
    waitFor(materialized);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex().left(12));
    EXPECT_EQ(materialized.result().value("image").toString(),
              "product_images/products_p1_image_" + hash + ".png");
    EXPECT_EQ(readFile(b.dir.file("product_images/products_p1_image_" + hash + ".png")), image);

    b.exec(
        "INSERT INTO businesses (id, name, discount_value, created_at, sync_enabled, sync_code, "
        "logo, sync_status) VALUES (?, 'Shop', 0, 100, 1, ?, ?, 'synced')",
        {QString(kBusiness), QString(kCode), logoMarker});
    second->assetTransfer().setPendingBusinessLogoAssetRef(logoMarker, kBusiness);
    waitFor(second->assetTransfer().repairLocalAssetMarkersForBusiness(
        kBusiness, server.baseUrl().toString(), kCode));
    const QString stored = b.text("SELECT logo FROM businesses");
    EXPECT_TRUE(stored.startsWith("business_logos/businesses_b1_logo_")) << stored.toStdString();
    EXPECT_EQ(readFile(b.dir.file(stored)), logo);
    EXPECT_FALSE(second->assetTransfer().pendingBusinessLogoAssetRef(kBusiness).has_value());
    // The repair is a local change: the row goes out again with a marker of its own upload.
    EXPECT_EQ(b.text("SELECT sync_status FROM businesses"), "pending");
}

TEST_F(AssetTransferTest, DownloadsTakeTheirNameFromTheHeadersAndRefuseUnsafeOnes) {
    server.state().createBusiness(kBusiness, kCode);
    struct Case {
        QList<QPair<QByteArray, QByteArray>> headers;
        const char* stored;  // null: nothing stored
    };
    const Case cases[] = {
        {{}, "product_images/products_p1_image.jpg"},
        {{{"x-asset-ext", "png"}, {"x-content-hash", "abcd1234"}},
         "product_images/products_p1_image_abcd1234.png"},
        {{{"x-asset-ext", ".webp"}, {"x-content-hash", QByteArray(64, 'f')}},
         "product_images/products_p1_image_ffffffffffff.webp"},
        {{{"x-asset-ext", "/../../escape"}}, nullptr},
        {{{"x-content-hash", "../../../x"}}, nullptr},
    };
    for (const Case& c : cases) {
        server.faults().set("download_asset.php",
                            {.body = QByteArray("bytes"), .headers = c.headers, .times = 1});
        const auto stored = download("sync_asset:k");
        if (c.stored == nullptr) {
            EXPECT_FALSE(stored.has_value());
        } else {
            EXPECT_EQ(stored.value_or("<none>"), c.stored);
            EXPECT_EQ(readFile(t.dir.file(c.stored)), "bytes");
        }
    }
    EXPECT_TRUE(logged("download_asset refused file name for key=k"));
    // Nothing was written outside the folder.
    EXPECT_FALSE(QFileInfo::exists(t.dir.file("escape")));
    EXPECT_EQ(QDir(t.dir.file("product_images")).entryList(QDir::Files).size(), 3);

    // A link of the file's name that leads out of the folder is not written through.
    writeFile(t.dir.file("outside.txt"), "keep");
    ASSERT_TRUE(
        QFile::link(t.dir.file("outside.txt"), t.dir.file("product_images/products_p2_image.jpg")));
    server.faults().set("download_asset.php", {.body = QByteArray("bytes"), .times = 1});
    EXPECT_FALSE(download("sync_asset:k", "products", "p2").has_value());
    EXPECT_EQ(readFile(t.dir.file("outside.txt")), "keep");

    // A logo lands in business_logos; an empty key makes no request.
    const QString key = serverAsset("logo-bytes", "png");
    EXPECT_TRUE(download("sync_asset: " + key + " ", "businesses", kBusiness)
                    .value_or("")
                    .startsWith("business_logos/businesses_b1_logo_"));
    server.faults().resetCounts();
    EXPECT_FALSE(download("sync_asset:").has_value());
    EXPECT_EQ(requests("download_asset.php"), 0);
}

TEST_F(AssetTransferTest, ADownloadOverTenMebibytesIsAbortedAndStoredNowhere) {
    server.state().createBusiness(kBusiness, kCode);
    server.faults().set("download_asset.php",
                        {.body = QByteArray(SyncAssetTransfer::kMaxDownloadBytes + 1, 'x')});
    EXPECT_FALSE(download("sync_asset:big").has_value());
    EXPECT_TRUE(logged("download_asset exception:")) << logs.join('\n').toStdString();
    EXPECT_TRUE(QDir(t.dir.file("product_images")).entryList(QDir::Files).isEmpty());

    server.faults().set("download_asset.php",
                        {.body = QByteArray(SyncAssetTransfer::kMaxDownloadBytes, 'x')});
    EXPECT_TRUE(download("sync_asset:fits").has_value());
}

// A picture is looked at before it is stored: a logo or a product image whose header announces
// an absurd size is not written (the row keeps its marker), while pictures of a usable shape
// and a file that is no image at all are stored as they came.
TEST_F(AssetTransferTest, ADownloadedPictureOfAbsurdSizeIsRefusedBeforeItIsStored) {
    server.state().createBusiness(kBusiness, kCode);
    const QByteArray sliver = png(1, 3000, Qt::black);
    const QByteArray huge = png(4097, 4097, Qt::black);
    // Small on the wire, 25 million pixels once decoded.
    const QByteArray square = png(5000, 5000, Qt::black);
    // Small too, and all of its 14,000 x 14,000 pixels held while it decodes at any size.
    const QByteArray progressive =
        picture_files::jpegDeclaring(picture_files::progressiveJpeg(64, 64), 14000, 14000);
    // Formats with readers of their own, refused from their headers as the others are.
    const QByteArray webp = picture_files::webpDeclaring(16000, 16000);
    const QByteArray tiff = picture_files::tiffDeclaring(20000, 20000);
    struct Case {
        const char* table;
        const char* rowId;
        const char* folder;
        const char* what;
    };
    for (const Case& c : {Case{"businesses", kBusiness, "business_logos", "logo of "},
                          Case{"products", "p1", "product_images", "product image of "}}) {
        SCOPED_TRACE(c.table);
        for (const QByteArray& bytes : {sliver, huge, square, progressive, webp, tiff}) {
            const QString key = serverAsset(bytes);
            EXPECT_FALSE(download("sync_asset:" + key, c.table, c.rowId).has_value());
            EXPECT_TRUE(logged("download_asset refused for key=" + key + ": " + c.what))
                << logs.join('\n').toStdString();
        }
        // A vector picture, whatever extension the server gives it.
        for (const char* ext : {"png", "jpg", "svg"}) {
            const QString key = serverAsset(picture_files::svg(), ext);
            EXPECT_FALSE(download("sync_asset:" + key, c.table, c.rowId).has_value()) << ext;
            EXPECT_TRUE(logged("download_asset refused for key=" + key + ": "))
                << logs.join('\n').toStdString();
        }
        EXPECT_TRUE(QDir(t.dir.file(c.folder)).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(download("sync_asset:" + serverAsset(png(40, 20, Qt::black)), c.table, c.rowId)
                        .has_value());
        EXPECT_TRUE(
            download("sync_asset:" + serverAsset("no image"), c.table, c.rowId).has_value());
    }
}

// A WebP or TIFF sent by another device is stored and reads as the picture it is.
TEST_F(AssetTransferTest, ADownloadedWebPOrTiffIsStoredAndReads) {
    server.state().createBusiness(kBusiness, kCode);
    for (const char* format : {"webp", "tiff"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = picture_files::encoded(format, 300, 200);
        ASSERT_FALSE(bytes.isEmpty()) << "no writer for " << format;
        const std::optional<QString> stored =
            download("sync_asset:" + serverAsset(bytes, format), "products", format);
        ASSERT_TRUE(stored) << logs.join('\n').toStdString();
        const QImage shown = readFittedLogo(t.dir.file(*stored), QSize(150, 150));
        EXPECT_EQ(shown.size(), QSize(150, 100));
        EXPECT_GT(shown.pixelColor(75, 50).red(), 240);
        EXPECT_LT(shown.pixelColor(75, 50).green(), 16);
    }
}

TEST_F(AssetTransferTest, UploadRepliesGiveATrimmedMarkerOrNone) {
    addBusiness();
    server.state().createBusiness(kBusiness, kCode);
    writeFile(t.dir.file("product_images/a.jpg"), "not an image, small");
    struct Case {
        const char* reply;
        std::optional<QString> marker;
        const char* log;
    };
    const Case cases[] = {
        {R"({"ok": true, "asset_key": "  key-1  "})", QString("sync_asset:key-1"), nullptr},
        {R"({"ok": true, "asset_key": "   "})", std::nullopt, "upload_asset missing asset_key:"},
        {R"({"ok": false})", std::nullopt, "upload_asset invalid payload:"},
    };
    for (const Case& c : cases) {
        server.faults().set("upload_asset.php", {.body = QByteArray(c.reply), .times = 1});
        auto f = transfer().uploadAssetAndBuildMarker(
            "image", t.dir.file("product_images/a.jpg"), "p1",
            server.baseUrl().toString() + "/sync_push.php", kCode, "products");
        waitFor(f);
        EXPECT_EQ(f.result(), c.marker) << c.reply;
        if (c.log) {
            EXPECT_TRUE(logged(c.log)) << c.log;
        }
    }
    // A file outside the asset folders never leaves the device.
    writeFile(t.dir.file("secret.txt"), "secret");
    server.faults().resetCounts();
    auto f = transfer().uploadAssetAndBuildMarker("image", t.dir.file("secret.txt"), "p1",
                                                  server.baseUrl().toString(), kCode, "products");
    waitFor(f);
    EXPECT_FALSE(f.result().has_value());
    EXPECT_EQ(requests("upload_asset.php"), 0);
    EXPECT_TRUE(logged("Asset file missing: "));
}

// The repair runs after every pulled page and must still find each product that waits for
// its image, whoever stored the marker and whenever: before the first repair, later through a
// plain write of another part of the app, or kept after a download that failed.
TEST_F(AssetTransferTest, TheRepairFindsEveryStoredProductMarkerAndOnlyThoseOfItsBusiness) {
    const QString early = "sync_asset:" + serverAsset(png(2, 2, Qt::red));
    const QString later = "sync_asset:" + serverAsset(png(3, 3, Qt::green));
    const QString updated = "sync_asset:" + serverAsset(png(4, 4, Qt::blue));
    addBusiness();
    addBusiness("b2", "K7QX2MZP9B");
    addProduct("p1", kBusiness, early);
    addProduct("p2");
    addProduct("other", "b2", early);
    const auto repair = [&] {
        waitFor(transfer().repairLocalAssetMarkersForBusiness(kBusiness,
                                                              server.baseUrl().toString(), kCode));
    };
    const auto image = [&](const QString& id) {
        return t.text("SELECT image FROM products WHERE id = ?", {id});
    };

    repair();
    EXPECT_TRUE(image("p1").startsWith("product_images/products_p1_image"))
        << image("p1").toStdString();
    EXPECT_EQ(requests("download_asset.php"), 1);

    // Written after the first repair, outside the sync: a new row and a changed image. The
    // first download fails and its marker waits for the next repair.
    server.faults().set("download_asset.php", {.status = 500, .times = 1});
    addProduct("p3", kBusiness, later);
    t.exec("UPDATE products SET image = ? WHERE id = 'p2'", {updated});
    repair();
    EXPECT_EQ(requests("download_asset.php"), 3);
    const int stillMarked = int(
        t.count("SELECT COUNT(*) FROM products WHERE image LIKE 'sync_asset:%' AND business_id = ?",
                {QString(kBusiness)}));
    EXPECT_EQ(stillMarked, 1);
    repair();
    EXPECT_TRUE(image("p2").startsWith("product_images/products_p2_image"))
        << image("p2").toStdString();
    EXPECT_TRUE(image("p3").startsWith("product_images/products_p3_image"))
        << image("p3").toStdString();
    EXPECT_EQ(requests("download_asset.php"), 4);

    // Nothing is left to fetch, and another business's marker is its own repair's.
    repair();
    EXPECT_EQ(requests("download_asset.php"), 4);
    EXPECT_EQ(image("other"), early);
}

TEST_F(AssetTransferTest, MaterialisingKeepsFailedMarkersAndDropsForeignPaths) {
    server.state().createBusiness(kBusiness, kCode);
    const auto materialize = [&](const QJsonObject& payload, const QString& table) {
        auto f = transfer().materializeAssetReferencesInPayload(
            payload, "p1", server.baseUrl().toString(), kCode, table);
        waitFor(f);
        return f.result();
    };
    // An unknown asset (404) keeps the marker; a path from another device goes.
    EXPECT_EQ(materialize({{"image", "sync_asset:missing"}}, "products").value("image"),
              "sync_asset:missing");
    EXPECT_FALSE(materialize({{"image", "/etc/passwd"}}, "products").contains("image"));
    EXPECT_FALSE(materialize({{"logo", "business_logos/x.png"}}, "businesses").contains("logo"));
    // Blank values and other tables are left alone.
    EXPECT_EQ(materialize({{"image", " "}}, "products").value("image"), " ");
    EXPECT_EQ(materialize({{"image", "/x"}}, "categories").value("image"), "/x");
}

}  // namespace
}  // namespace sync_engine_test
