/*
 * Wraps the JSON library so that bad input shows as a discarded value, none or nullptr instead of
 * an exception. The typed readers check for an object, then the key, then the type, so they can be
 * called on whatever parse returned.
 */
#include "json.h"

namespace json_io {

Json parse(const QByteArray& bytes) {
    // The null argument means no callback, and false turns parse exceptions off.
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QByteArray dump(const Json& value) {
    const std::string text = dumpText(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string dumpText(const Json& value) {
    // -1 keeps the text on one line without indentation, and false leaves non-ASCII characters as
    // they are instead of escaping them.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<QString> text(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return toText(*it);
}

std::optional<int64_t> integer(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    // The fraction is cut off towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
    return std::nullopt;
}

std::optional<bool> boolean(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

const Json* object(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return nullptr;
    // Points into the caller's value, so it holds only while that value lives and is not changed.
    return &*it;
}

Json fromText(const QString& text) { return Json(text.toStdString()); }

QString toText(const Json& value) {
    // get_ref would throw on another type, hence the test first.
    if (!value.is_string()) return {};
    return QString::fromStdString(value.get_ref<const std::string&>());
}

}  // namespace json_io
