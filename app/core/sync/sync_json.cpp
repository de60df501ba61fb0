#include "core/sync/sync_json.h"

#include <QJsonDocument>
#include <cmath>

SyncJson syncJsonValue(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* t = std::get_if<QString>(&value)) return syncJsonText(*t);
    if (const auto* b = std::get_if<QByteArray>(&value)) {
        return std::string(b->toBase64().constData());
    }
    return nullptr;
}

SyncJson syncJsonText(const QString& text) { return text.toStdString(); }

QByteArray syncJsonBytes(const SyncJson& value) {
    const std::string text = value.dump(-1, ' ', false, SyncJson::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool isSyncJson(const QString& text) {
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

std::optional<QJsonObject> parseSyncJsonObject(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

bool syncAnswerOk(const QJsonObject& answer) {
    const QJsonValue ok = answer.value(QStringLiteral("ok"));
    return ok.isBool() && ok.toBool();
}

std::optional<int64_t> syncJsonInteger(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // 2^63 itself is one past the largest integer; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number >= limit || number < -limit) return std::nullopt;
    return int64_t(number);
}
