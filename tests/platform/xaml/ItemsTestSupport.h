#pragma once
// The application object of the element tests: its type information knows the two records the tests
// show, so bindings and member paths resolve as they do in the program.

#include <memory>
#include <optional>
#include <string>

namespace Pellumar::Tests {

struct Film {
    std::optional<std::string> Id;
    std::optional<std::string> Title;
};

struct Choice {
    std::string Quality;
    std::string Name;
};

// Makes the application current on first use.
void UseTestApplication();

} // namespace Pellumar::Tests
