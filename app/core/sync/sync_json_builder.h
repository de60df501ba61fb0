#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/sync/sync_json.h"

// The event handler behind parseSyncJsonBytes, shared with the snapshot reader, which builds
// the rows of a reply one by one from the events of the whole reply.
namespace sync_json_detail {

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
        // own reader does. A small object is searched key by key; a larger one through an
        // index of its keys, so that an object of many keys is read in linear time.
        level.repeated = -1;
        if (level.entries.size() < kIndexFrom) {
            for (size_t i = 0; i < level.entries.size(); ++i) {
                if (level.entries[i].first == name) {
                    level.repeated = qsizetype(i);
                    return true;
                }
            }
        } else {
            if (level.index.empty()) {
                for (size_t i = 0; i < level.entries.size(); ++i)
                    level.index.emplace(level.entries[i].first, i);
            }
            const auto found = level.index.find(name);
            if (found != level.index.end()) {
                level.repeated = qsizetype(found->second);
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
        level.index.clear();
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
    // Open arrays and objects: 0 once a whole value has been built.
    int depth() const { return depth_; }

private:
    // Objects of fewer keys are searched without an index.
    static constexpr size_t kIndexFrom = 16;

    struct Level {
        bool isObject = false;
        Entries entries;
        // The place of every key of a large object, filled once it reaches kIndexFrom keys.
        std::unordered_map<std::string, size_t> index;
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
            if (!level.index.empty()) level.index.emplace(level.key, level.entries.size());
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

}  // namespace sync_json_detail
