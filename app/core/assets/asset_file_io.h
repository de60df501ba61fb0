#pragma once

#include <QByteArray>
#include <QDir>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <exception>

#include "core/async/run_aside.h"
#include "core/utils/local_asset_paths.h"

// The whole picked file. StateError naming the file when it cannot be read.
QByteArray readPickedFile(const QString& pickedFile);

// Writes `bytes` flushed to a new file with a random name and `extension` in `folder` below the
// support folder (created when missing); the stored path, relative to the support folder.
// StateError "Could not write the <what>: …" when it cannot be written.
QString writeNewAssetFile(const QDir& support, const char* folder, const QString& extension,
                          const QByteArray& bytes, const QString& what);

// Runs `store(support folder)` on a worker thread, so the window does not stall on a large
// photo; a support folder that cannot be found fails the future, and so does what `store`
// throws, as it was thrown.
template <class Store>
auto storeBelowSupportRoot(Store store) -> QFuture<decltype(store(QDir()))> {
    using Result = decltype(store(QDir()));
    QDir support;
    try {
        support = LocalAssetPaths::supportRoot();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<Result>(std::current_exception());
    }
    return runAside(*QThreadPool::globalInstance(), [store, support] { return store(support); });
}
