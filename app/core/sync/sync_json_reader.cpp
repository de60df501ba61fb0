#include "core/sync/sync_json_reader.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, SyncJson>>;

// Builds the value from the parser's events. The entries of an open object or array wait
// in a buffer of their depth, which keeps its room from one row to the next.
class SyncJsonBuilder {
public:
    using number_integer_t = SyncJson::number_integer_t;
    using number_unsigned_t = SyncJson::number_unsigned_t;
    using number_float_t = SyncJson::number_float_t;
    using string_t = SyncJson::string_t;
    using binary_t = SyncJson::binary_t;

    bool null() { return put(SyncJson(nullptr)); }
    bool boolean(bool value) { return put(SyncJson(value)); }
    bool number_integer(number_integer_t value) { return put(SyncJson(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(SyncJson(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(SyncJson(value)); }
    bool string(string_t& value) { return put(SyncJson(std::move(value))); }
    bool binary(binary_t& value) { return put(SyncJson::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }

    bool key(string_t& name) {
        Level& level = levels_[size_t(depth_ - 1)];
        // A repeated key keeps its first place and takes the last value, as the library's
        // own reader does.
        level.repeated = -1;
        for (size_t i = 0; i < level.entries.size(); ++i) {
            if (level.entries[i].first == name) {
                level.repeated = qsizetype(i);
                return true;
            }
        }
        level.key = std::move(name);
        return true;
    }

    bool end_object() {
        Level& level = levels_[size_t(depth_ - 1)];
        SyncJson object = SyncJson::object();
        auto& members = object.get_ref<SyncJson::object_t&>();
        members.reserve(level.entries.size());
        // The keys are distinct already: the map's own insert would search them again.
        auto& storage = static_cast<std::vector<SyncJson::object_t::value_type>&>(members);
        for (auto& [name, value] : level.entries)
            storage.emplace_back(std::move(name), std::move(value));
        level.entries.clear();
        --depth_;
        return put(std::move(object));
    }

    bool end_array() {
        Level& level = levels_[size_t(depth_ - 1)];
        SyncJson array = SyncJson::array();
        auto& items = array.get_ref<SyncJson::array_t&>();
        items.reserve(level.items.size());
        for (SyncJson& item : level.items) items.push_back(std::move(item));
        level.items.clear();
        --depth_;
        return put(std::move(array));
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        failed_ = true;
        return false;
    }

    SyncJson take() {
        if (failed_ || depth_ != 0) return SyncJson(SyncJson::value_t::discarded);
        return std::move(root_);
    }

private:
    struct Level {
        bool isObject = false;
        Entries entries;
        std::vector<SyncJson> items;
        std::string key;
        qsizetype repeated = -1;
    };

    bool open(bool isObject) {
        if (depth_ >= kSyncJsonMaxDepth) {
            failed_ = true;
            return false;
        }
        if (levels_.size() <= size_t(depth_)) levels_.emplace_back();
        levels_[size_t(depth_)].isObject = isObject;
        ++depth_;
        return true;
    }

    bool put(SyncJson&& value) {
        if (depth_ == 0) {
            root_ = std::move(value);
            return true;
        }
        Level& level = levels_[size_t(depth_ - 1)];
        if (!level.isObject) {
            level.items.push_back(std::move(value));
        } else if (level.repeated >= 0) {
            level.entries[size_t(level.repeated)].second = std::move(value);
        } else {
            level.entries.emplace_back(std::move(level.key), std::move(value));
        }
        return true;
    }

    // Levels above the open one keep their buffers for the next object of that depth.
    std::vector<Level> levels_;
    int depth_ = 0;
    bool failed_ = false;
    SyncJson root_;
};

}  // namespace

SyncJson parseSyncJsonBytes(const QByteArray& utf8) {
    SyncJsonBuilder builder;
    const char* begin = utf8.constData();
    const char* end = begin + utf8.size();
    try {
        if (!SyncJson::sax_parse(begin, end, &builder))
            return SyncJson(SyncJson::value_t::discarded);
    } catch (const SyncJson::exception&) {
        return SyncJson(SyncJson::value_t::discarded);
    }
    return builder.take();
}
