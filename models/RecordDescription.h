#pragma once
// One description per record: each field's name, the JSON key that fills it and the member it is. The
// record headers give it beside the struct (a specialisation of Description); the reading, the program's
// type information, the tests' record printer and the fuzz targets' record walk all go by it, so a field
// is added in one place.

#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

namespace Pellumar::Models {

template <typename Record, typename Member> struct FieldDescription {
    using RecordType = Record;
    using MemberType = Member;

    std::string_view Name; // the field's own name, as the markup and the printer use it
    std::string_view Key;  // the answer's member name that fills it
    Member Record::*Pointer;
};

// A field with a JSON key of its own.
template <typename Record, typename Member>
constexpr FieldDescription<Record, Member> Field(std::string_view name, std::string_view key,
                                                 Member Record::*pointer) {
    return {name, key, pointer};
}

// A field whose JSON key is its name.
template <typename Record, typename Member>
constexpr FieldDescription<Record, Member> Field(std::string_view name, Member Record::*pointer) {
    return {name, name, pointer};
}

// Specialised beside each record: `static constexpr auto Fields = std::tuple{Field(...), ...};` in the
// order the fields are declared.
template <typename Record> struct Description;

// Calls visit(field) for each field of the record's description, in order.
template <typename Record, typename Visit> constexpr void ForEachField(Visit&& visit) {
    std::apply([&visit](const auto&... field) { (visit(field), ...); }, Description<Record>::Fields);
}

template <typename Record>
constexpr std::size_t FieldCount =
    std::tuple_size_v<std::remove_cvref_t<decltype(Description<Record>::Fields)>>;

} // namespace Pellumar::Models
