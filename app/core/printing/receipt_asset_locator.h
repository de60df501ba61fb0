#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Turns a stored logo or image reference into a readable file, but only inside the
// app's own asset folders: a reference that came in by sync can never point the
// printer or the PDF at an arbitrary file of the device.
class ReceiptAssetLocator {
public:
    // bases: folders a relative reference is read from; roots: folders a resolved
    // file must lie inside.
    ReceiptAssetLocator(QStringList bases, QStringList roots);

    // The application support and documents folders as bases, their "business_logos"
    // and "product_images" folders and the bundled assets as roots.
    static ReceiptAssetLocator standard();

    // The absolute path of an existing file inside a root, or none (empty, a
    // "sync_asset:" reference still on the server, outside the roots, missing).
    std::optional<QString> resolve(const std::optional<QString>& stored) const;

private:
    QStringList bases_;
    QStringList roots_;
};
