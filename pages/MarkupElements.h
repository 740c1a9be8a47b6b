#pragma once
// The one rule for the elements a page takes from its markup: an element that the page uses without
// testing it must be there once the markup is loaded, and a page whose markup lacks one is not made. The
// error names the markup, the element and its connection number, as a reader of the markup sees them.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Pellumar {

template <class T>
void RequireConnected(const std::shared_ptr<T>& element, std::string_view markup, std::string_view name,
                      int connectionId) {
    if (!element) {
        throw std::logic_error(std::string(markup) + " has no " + std::string(name) + " (connection " +
                               std::to_string(connectionId) + ")");
    }
}

} // namespace Pellumar
