#include "asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The folder of the library this code is in. The host loads it from data/, and tests link
// the same file from the build's data/ folder, so both find the assets beside it.
QString libraryFolder() {
#if defined(Q_OS_WIN)
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&libraryFolder), &module)) {
        return QString();
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return QString();
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
}

QString dataFolder() {
    static const QString folder = [] {
        const QString beside = libraryFolder();
        if (!beside.isEmpty() && QFileInfo(beside).fileName() == QLatin1String("data"))
            return beside;
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    }();
    return folder;
}

}  // namespace

QString appAssetFilePath(const QString& asset) { return QDir(dataFolder()).filePath(asset); }
