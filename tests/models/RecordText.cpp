/*
 * Writes a record as one line of text by visiting its fields through ForEachField. Write answers a
 * null outermost pointer itself and otherwise passes the record to a Writer, whose Field overloads
 * skip unset values and whose Value overloads write the rest, calling one another for nested
 * lists, dictionaries and records. The output and a flag for the first field in the current braces
 * are shared by all these calls.
 */
#include "tests/models/RecordText.h"

#include <cstdio>
#include <string_view>

namespace Pellumar::Tests {

using namespace Models;

namespace {

class Writer {
public:
    // Moves the text out, so it can be called only on a Writer that is being given up.
    std::string Result() && { return std::move(_text); }

    void Quoted(const std::string& text) {
        _text += '"';
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                _text += '\\';
                _text += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F) {
                char escape[8];
                // A tab becomes \x09: four characters and the terminator, which fit the eight
                // bytes.
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                _text += escape;
            } else {
                _text += static_cast<char>(c);
            }
        }
        _text += '"';
    }

    void Value(const Text& text) {
        if (text)
            Quoted(*text);
        else
            _text += "null";
    }

    void Value(const MovieList& list) {
        if (!list) {
            _text += "null";
            return;
        }
        _text += '[';
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i > 0)
                _text += ',';
            Value((*list)[i]);
        }
        _text += ']';
    }

    // Reads the map without checking that there is one; Field has done so before calling.
    template <typename V> void Value(const std::optional<OrderedMap<V>>& map) {
        _text += "map(";
        bool first = true;
        for (const auto& [key, value] : *map) {
            if (!first)
                _text += ',';
            first = false;
            Quoted(key);
            _text += '=';
            Value(value);
        }
        _text += ')';
    }

    template <typename R> void Value(const std::shared_ptr<R>& record) {
        if (!record) {
            _text += "null";
            return;
        }
        _text += '{';
        _first = true;
        Fields(*record);
        _text += '}';
        // The inner record used the same flag. Clearing it, even after an empty {}, makes the
        // outer record's next field start with a comma.
        _first = false;
    }

private:
    template <typename T> void Field(std::string_view name, const std::optional<T>& value) {
        if (value)
            Named(name, value);
    }
    void Field(std::string_view name, std::int32_t value) {
        if (value != 0) {
            Separate(name);
            _text += std::to_string(value);
        }
    }
    template <typename R> void Field(std::string_view name, const std::shared_ptr<R>& value) {
        if (value)
            Named(name, value);
    }

    template <typename T> void Named(std::string_view name, const T& value) {
        Separate(name);
        Value(value);
    }

    void Separate(std::string_view name) {
        if (!_first)
            _text += ',';
        _first = false;
        _text += name;
        _text += '=';
    }

    // The order of ForEachField decides the order in the line.
    template <typename R> void Fields(const R& record) {
        ForEachField<R>([&](const auto& field) { Field(field.Name, record.*field.Pointer); });
    }

    std::string _text;
    bool _first = true;
};

template <typename R> std::string Write(const std::shared_ptr<R>& record) {
    if (!record)
        return "no record";
    Writer writer;
    writer.Value(record);
    return std::move(writer).Result();
}

} // namespace

std::string RecordText(const std::shared_ptr<ApiResponse>& record) {
    return Write(record);
}

std::string RecordText(const std::shared_ptr<DetailedMovieResponse>& record) {
    return Write(record);
}

} // namespace Pellumar::Tests
