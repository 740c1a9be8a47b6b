#pragma once
// One entry of the film page's quality chooser: a key of the video's stream addresses and the address itself.
// The chooser reads the two members by name ("Name" is what an entry shows, "Quality" its value), so the
// member names are part of the contract with the chooser and with the type information that App gives.

#include <optional>
#include <string>

namespace Pellumar {

struct QualityItem {
    std::string Quality;             // the key, for example "720"
    std::optional<std::string> Name; // the stream address under that key
};

} // namespace Pellumar
