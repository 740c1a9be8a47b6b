#pragma once
// A dictionary that keeps its entries in the order they were added, compares keys exactly
// (byte for byte, case-sensitive) and iterates as (key, value) pairs.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Pellumar::Models {

template <typename V> class OrderedMap {
public:
    using value_type = std::pair<std::string, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = typename std::vector<value_type>::iterator;

    // Adds the entry at the end, or replaces the value of an existing key in place
    // (the key keeps its first position).
    void Set(std::string key, V value) {
        auto found = _index.find(key);
        if (found != _index.end()) {
            _entries[found->second].second = std::move(value);
            return;
        }
        _index.emplace(key, _entries.size());
        _entries.emplace_back(std::move(key), std::move(value));
    }

    bool ContainsKey(std::string_view key) const { return _index.find(std::string(key)) != _index.end(); }

    // The value under key, or nullptr when the key is not in the map.
    const V* Find(std::string_view key) const {
        auto found = _index.find(std::string(key));
        return found == _index.end() ? nullptr : &_entries[found->second].second;
    }
    V* Find(std::string_view key) {
        auto found = _index.find(std::string(key));
        return found == _index.end() ? nullptr : &_entries[found->second].second;
    }

    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }

private:
    std::vector<value_type> _entries;
    std::unordered_map<std::string, std::size_t> _index;
};

} // namespace Pellumar::Models
