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

template <> struct Description<VideoInfo> {
    static constexpr auto Fields = std::tuple{
        Field("GroupId", &VideoInfo::GroupId),     Field("VideoId", &VideoInfo::VideoId),
        Field("Qualities", &VideoInfo::Qualities), Field("DefaultQuality", &VideoInfo::DefaultQuality),
        Field("Urls", &VideoInfo::Urls),
    };
};

} // namespace Pellumar::Models
