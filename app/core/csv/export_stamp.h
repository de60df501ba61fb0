#pragma once

#include <QDateTime>
#include <QString>

// Times in exports, always in the device's local time and with English conventions whatever
// the app's language.

// "yyyyMMdd_HHmmss": the stamp in file names only.
inline constexpr const char* kExportStampPattern = "yyyyMMdd_HHmmss";
// "yyyy-MM-dd HH:mm": dates inside CSV files and PDF documents (the generated line, date
// cells) unless an export names another pattern.
inline constexpr const char* kExportDatePattern = "yyyy-MM-dd HH:mm";

QString formatExportStamp(const QDateTime& time);
QString formatExportDate(const QDateTime& time);

// `prefix` as the export names it (it ends in "_", which is added when missing), the stamp of
// `time` and `extension` ("csv" or "pdf"): "products_export_20260203_090507.csv".
QString exportFileName(const QString& prefix, const QDateTime& time, const QString& extension);
