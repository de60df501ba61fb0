/*
 * Checks how stored image paths are tidied, how they become absolute paths, and how the folders of
 * cached images are emptied. Real files in a temporary folder decide where a relative path is
 * found and what a clearing has to remove.
 */
#include "core/utils/local_asset_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/temp_dir.h"

namespace {

// Parent folders are made first, since opening a file for writing does not create them. A failed
// ASSERT_TRUE leaves this helper only; the calling test goes on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

}  // namespace

TEST(LocalAssetPaths, NormalisesEveryStoredForm) {
    using L = LocalAssetPaths;
    EXPECT_EQ(L::normalizeStoredPath(std::nullopt), std::nullopt);
    EXPECT_EQ(L::normalizeStoredPath(QString("   ")), std::nullopt);
    EXPECT_EQ(L::normalizeStoredPath(QString(" sync_asset:k1 ")), QString("sync_asset:k1"));
    // A file URL becomes a plain path with its escapes decoded, so %20 turns into a space. The
    // other forms are merely trimmed.
    EXPECT_EQ(L::normalizeStoredPath(QString("  file:///tmp/a%20b.jpg ")), QString("/tmp/a b.jpg"));
    EXPECT_EQ(L::normalizeStoredPath(QString(" product_images/x.jpg")),
              QString("product_images/x.jpg"));
}

TEST(LocalAssetPaths, ResolvesBelowSupportThenDocuments) {
    TempDir dir;
    const QDir support(dir.file("support")), documents(dir.file("documents"));
    // Just here.jpg exists, below support. A relative path not found there gets its documents
    // path, while asset references and absolute paths pass through unchanged.
    touch(support.filePath("product_images/here.jpg"));
    using L = LocalAssetPaths;
    EXPECT_EQ(L::resolveToAbsolutePath(QString("product_images/here.jpg"), support, documents),
              support.filePath("product_images/here.jpg"));
    EXPECT_EQ(L::resolveToAbsolutePath(QString("product_images/elsewhere.jpg"), support, documents),
              documents.filePath("product_images/elsewhere.jpg"))
        << "the fallback is not checked";
    EXPECT_EQ(L::resolveToAbsolutePath(QString("sync_asset:k"), support, documents),
              QString("sync_asset:k"));
    EXPECT_EQ(L::resolveToAbsolutePath(QString("/abs/a.jpg"), support, documents),
              QString("/abs/a.jpg"));
    EXPECT_EQ(L::resolveToAbsolutePath(QString(""), support, documents), std::nullopt);
}

TEST(LocalAssetPaths, ClearingEmptiesBothFoldersAndKeepsThem) {
    TempDir dir;
    const QDir support(dir.path());
    touch(support.filePath("product_images/a.jpg"));
    // The nested file shows that subfolders are removed too, and keep.txt that nothing beside the
    // two folders is touched.
    touch(support.filePath("product_images/sub/b.jpg"));
    touch(support.filePath("business_logos/l.png"));
    touch(support.filePath("keep.txt"));
    LocalAssetPaths::clearCachedAssetDirectories(support);
    for (const char* folder : {"product_images", "business_logos"}) {
        const QDir d(support.filePath(folder));
        EXPECT_TRUE(d.exists()) << folder;
        EXPECT_TRUE(d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << folder;
    }
    EXPECT_TRUE(QFile::exists(support.filePath("keep.txt")));
    EXPECT_EQ(LocalAssetPaths::ensureFolder(support, "product_images").path(),
              support.filePath("product_images"));
}
