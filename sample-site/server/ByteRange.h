#pragma once
// The one-range subset of HTTP Range requests (RFC 9110, section 14) that a media player sends.

#include <cstdint>
#include <string_view>

namespace Pellumar::SampleSite {

struct ByteRangeRequest {
    enum class Kind {
        Whole,         // no usable range: answer 200 with the whole file
        Partial,       // answer 206 with bytes First..Last, both included
        Unsatisfiable, // answer 416 with "Content-Range: bytes */size"
    };
    Kind Result = Kind::Whole;
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
};

// Reads a Range header against a file of the given size. Several ranges, another unit or a malformed
// header are answered with the whole file, which the standard allows; a well-formed range that starts
// past the end is unsatisfiable.
ByteRangeRequest ParseByteRange(std::string_view header, std::uint64_t size);

} // namespace Pellumar::SampleSite
