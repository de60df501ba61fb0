/*
 * Tests the asset upload and download scripts over HTTP. A multipart body built by hand goes up,
 * the asset_key in the answer is then put into a download address, and the bytes and headers that
 * come back are compared with what was sent. The tests seed the business first, since both scripts
 * find it by the sync code sent with the request. Refused uploads are also checked against the
 * business's stored assets.
 */
#include <QCryptographicHash>

#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

// The Content-Type header carries this text as it stands and the body puts two dashes before it;
// both take it from here, because a mismatch would leave the server unable to split the parts.
constexpr char kBoundary[] = "tallymar-1734512345678901";

// The upload body as a device frames it: six text parts, then the file.
QByteArray uploadBody(const QByteArray& bytes, const QByteArray& filename = "tea.png") {
    QByteArray body;
    const auto field = [&](const QByteArray& name, const QByteArray& value) {
        body += "--" + QByteArray(kBoundary) + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += value + "\r\n";
    };
    field("sync_code", kCode);
    field("app_type", "");
    field("table", "products");
    field("row_id", "p-1");
    field("column", "image");
    field("filename", filename);
    // The file part is written out here because it carries a filename and a content type, which
    // the field lambda does not write.
    body += "--" + QByteArray(kBoundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + filename + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    // The CR LF after the bytes belongs to the next delimiter and not to the file, so a parser has
    // to take off exactly these two characters.
    body += bytes + "\r\n";
    body += "--" + QByteArray(kBoundary) + "--\r\n";
    return body;
}

class AssetTest : public SyncServerTest {
protected:
    // The body from uploadBody names kCode in its sync_code field whatever is passed here, so
    // another code changes the one sent beside the body.
    Reply upload(const QByteArray& body, const QString& code = kCode) {
        return postRaw(url(QStringLiteral("upload_asset.php")), body,
                       "multipart/form-data; boundary=" + QByteArray(kBoundary), code);
    }
};

TEST_F(AssetTest, UploadedBytesComeBackWithTheirExtensionAndHash) {
    seedBusiness();
    // Bytes that hold CR LF and the boundary's dashes, as images do.
    const QByteArray bytes =
        QByteArray("\x89PNG\r\n\x1a\n--tallymar\r\n", 21) + QByteArray(4096, 'x');
    // The upload is 4117 bytes: 20 characters of the literal, its closing zero byte as the 21st,
    // and 4096 times x.
    const Reply uploaded = upload(uploadBody(bytes));
    ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
    EXPECT_EQ(uploaded.json["ok"], true);
    const QString key = QString::fromStdString(uploaded.json["asset_key"].get<std::string>());
    ASSERT_FALSE(key.trimmed().isEmpty());

    const Reply downloaded =
        get(QStringLiteral("download_asset.php?asset_key=%1&format=binary&app_type=").arg(key));
    ASSERT_EQ(downloaded.status, 200);
    EXPECT_EQ(downloaded.body, bytes);
    // The extension comes from the uploaded name tea.png and is given without its dot.
    EXPECT_EQ(downloaded.header("x-asset-ext"), "png");
    EXPECT_EQ(downloaded.header("x-content-hash"),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(downloaded.header("Content-Type"), "application/octet-stream");
}

TEST_F(AssetTest, UploadErrors) {
    seedBusiness();
    EXPECT_EQ(upload(uploadBody("abc"), QStringLiteral("OTHER23456")).status, 404);
    EXPECT_EQ(upload("not multipart").status, 400);
    EXPECT_EQ(upload(uploadBody("")).status, 400);
    // The file alone is 2097153 bytes, one more than 2 MiB, before the multipart framing is added.
    const Reply tooLarge = upload(uploadBody(QByteArray(2 * 1024 * 1024 + 1, 'x')));
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_TRUE(business().assets.empty());
}

TEST_F(AssetTest, DownloadErrors) {
    seedBusiness();
    // A name without an extension is taken too; the download then reports jpg.
    const Reply uploaded = upload(uploadBody("abc", "logo"));
    const QString key = QString::fromStdString(uploaded.json["asset_key"].get<std::string>());
    EXPECT_EQ(get(QStringLiteral("download_asset.php?asset_key=%1").arg(key)).header("x-asset-ext"),
              "jpg");
    const Reply unknown = get(QStringLiteral("download_asset.php?asset_key=nope&format=binary"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorText(), "unknown asset");
    EXPECT_EQ(get(QStringLiteral("download_asset.php?format=binary")).status, 400);
    // The format may be left out, as in the first download above, but a value other than binary
    // such as base64 is refused.
    EXPECT_EQ(get(QStringLiteral("download_asset.php?asset_key=%1&format=base64").arg(key)).status,
              400);

    // An asset belongs to its business: another business's code does not reach it.
    ASSERT_EQ(push(QStringLiteral("d9"),
                   {record("businesses", QStringLiteral("b-2"),
                           businessRow(QStringLiteral("b-2"), QStringLiteral("OTHER23456")))},
                   QStringLiteral("OTHER23456"))
                  .status,
              200);
    EXPECT_EQ(get(QStringLiteral("download_asset.php?asset_key=%1").arg(key),
                  QStringLiteral("OTHER23456"))
                  .status,
              404);
}

}  // namespace
}  // namespace sync_server_test
