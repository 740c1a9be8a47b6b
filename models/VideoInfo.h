#pragma once
// A film's video: its ids, the qualities on offer and the stream address of each quality.

#include <cstdint>
#include <optional>

#include "models/Movie.h"
#include "models/OrderedMap.h"

namespace Pellumar::Models {

using TextMap = std::optional<OrderedMap<Text>>;

struct VideoInfo {
    Text GroupId;
    Text VideoId;
    TextMap Qualities;
    std::int32_t DefaultQuality = 0;
    TextMap Urls; // quality key -> stream address
};

} // namespace Pellumar::Models
