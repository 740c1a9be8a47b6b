/*
 * Fills two maps in the constructor and answers lookups from them afterwards: one is keyed by C++
 * type, the other by full name, and both share the same description objects. Pages are described
 * with a chain of bases, records by small readers that take a std::any and pull one member out of
 * the record inside. A type or name that was not added gives a null pointer, not an exception.
 */
#include "app/XamlTypeInfoProvider.h"

#include "models/Movie.h"
#include "pages/MainPage.h"
#include "pages/MovieDetailPage.h"
#include "pages/QualityItem.h"
#include "platform/xaml/XamlType.h"

namespace Pellumar {

namespace {

using platform::xaml::XamlMember;
using platform::xaml::XamlType;

// A record member read from an object that holds the record either by pointer (how lists and data contexts
// carry records) or by value. An empty pointer, or an object of another kind, reads as nothing.
template <class T, class Read> void AddRecordMember(XamlType& type, std::string name, Read read) {
    // The pointer form of any_cast gives null on a mismatch instead of throwing, so the two ways
    // of holding a record can be tried in turn. It matches the exact type only: a shared pointer
    // to const T reads as nothing.
    type.AddMember(std::make_shared<XamlMember>(name, [read](const std::any& instance) -> std::any {
        if (auto pointer = std::any_cast<std::shared_ptr<T>>(&instance)) {
            return *pointer ? std::any(read(**pointer)) : std::any();
        }
        if (auto value = std::any_cast<T>(&instance)) {
            return std::any(read(*value));
        }
        return {};
    }));
}

// T and V are deduced from the member pointer. The reader returns a copy of type V, so an optional
// field without a value still gives a std::any that holds an empty optional.
template <class T, class V> void AddRecordField(XamlType& type, std::string name, V T::*field) {
    AddRecordMember<T>(type, std::move(name), [field](const T& record) { return record.*field; });
}

std::shared_ptr<XamlType> MakeMovieType() {
    using Models::Movie;
    auto type = std::make_shared<XamlType>("Pellumar.Models.Movie", nullptr);
    Models::ForEachField<Movie>(
        [&](const auto& field) { AddRecordField(*type, std::string(field.Name), field.Pointer); });
    // The two paths are computed by methods, so the walk over the fields cannot supply them.
    AddRecordMember<Movie>(*type, "FullPosterPath",
                           [](const Movie& movie) { return movie.FullPosterPath(); });
    AddRecordMember<Movie>(*type, "FullImagePath", [](const Movie& movie) { return movie.FullImagePath(); });
    return type;
}

std::shared_ptr<XamlType> MakeQualityItemType() {
    auto type = std::make_shared<XamlType>("Pellumar.QualityItem", nullptr);
    AddRecordField(*type, "Quality", &QualityItem::Quality);
    AddRecordField(*type, "Name", &QualityItem::Name);
    return type;
}

} // namespace

XamlTypeInfoProvider::XamlTypeInfoProvider() {
    // The platform bases come first so that the pages can name them as their bases.
    auto userControl = std::make_shared<XamlType>("platform.xaml.UserControl", nullptr);
    auto page = std::make_shared<XamlType>("platform.xaml.Page", userControl);
    Add(typeid(platform::xaml::UserControl), userControl);
    Add(typeid(platform::xaml::Page), page);
    Add(typeid(MainPage), XamlType::ForElement<MainPage>("Pellumar.MainPage", page));
    Add(typeid(MovieDetailPage), XamlType::ForElement<MovieDetailPage>("Pellumar.MovieDetailPage", page));

    auto movie = MakeMovieType();
    // One description serves both the pointer and the value form. The second Add finds the name
    // already taken and adds only the type key.
    Add(typeid(std::shared_ptr<Models::Movie>), movie);
    Add(typeid(Models::Movie), movie);
    auto quality = MakeQualityItemType();
    Add(typeid(std::shared_ptr<QualityItem>), quality);
    Add(typeid(QualityItem), quality);
}

// emplace keeps the first entry for a key. The name must be filed first, because the second line
// moves the pointer away.
void XamlTypeInfoProvider::Add(std::type_index type, std::shared_ptr<platform::xaml::IXamlType> xamlType) {
    _byName.emplace(xamlType->FullName(), xamlType);
    _byType.emplace(type, std::move(xamlType));
}

std::shared_ptr<platform::xaml::IXamlType> XamlTypeInfoProvider::GetXamlType(std::type_index type) {
    auto found = _byType.find(type);
    return found == _byType.end() ? nullptr : found->second;
}

// The map's std::less<> comparison lets a string_view be looked up without building a string.
std::shared_ptr<platform::xaml::IXamlType> XamlTypeInfoProvider::GetXamlType(std::string_view fullName) {
    auto found = _byName.find(fullName);
    return found == _byName.end() ? nullptr : found->second;
}

std::vector<platform::xaml::XmlnsDefinition> XamlTypeInfoProvider::GetXmlnsDefinitions() {
    return {};
}

// Kept by hand: the names must match those given to the record types above.
const std::vector<std::string>& XamlTypeInfoProvider::RecordTypeNames() {
    static const std::vector<std::string> names{"Pellumar.Models.Movie", "Pellumar.QualityItem"};
    return names;
}

} // namespace Pellumar
