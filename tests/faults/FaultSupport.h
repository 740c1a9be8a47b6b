#pragma once
// What the fault suites share: bodies nested to any depth or of any size, a picture header claiming any
// size, and the process's memory as the kernel counts it, for the figures the tests report.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "services/Config.h"
#include "tests/support/Pictures.h"

namespace Pellumar::Tests {

// inner wrapped in depth copies of open ... close: Nested(3, "[", "]") is "[[[]]]".
inline std::string Nested(std::size_t depth, std::string_view open, std::string_view close,
                          std::string_view inner = {}) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

constexpr std::size_t AMillion = 1'000'000;

// The resident set now and at its highest so far, in KiB, from /proc/self/status.
struct Memory {
    long long RssKiB = -1;
    long long PeakRssKiB = -1;

    // Starts the peak afresh at the resident set of now (Linux 4.0 and later), so that a test's peak is
    // not one an earlier test of the same process reached.
    static void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

    static Memory Now() {
        Memory memory;
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                memory.RssKiB = std::stoll(line.substr(6));
            } else if (line.rfind("VmHWM:", 0) == 0) {
                memory.PeakRssKiB = std::stoll(line.substr(6));
            }
        }
        return memory;
    }
};

constexpr std::size_t TwoHundredMiB = 200u * 1024 * 1024;

// A list answer of films of about 1 KB each, as the site writes them, until it holds at least bytes; then
// the first thousand again under "no_poster_films", which the merge drops as repeats.
inline std::string LargeListBody(std::size_t bytes, std::size_t& films) {
    const std::string description(700, 'x');
    std::string body;
    body.reserve(bytes + 4096);
    body += R"({"films":[)";
    films = 0;
    auto film = [&](std::size_t n) {
        std::string id = std::to_string(100000 + n);
        return R"({"id":")" + id + R"(","title":"Film )" + id + R"(","orig_title":"Film )" + id +
               R"(","year":"2014","duration":"112 min","image_path":"images/)" + id + R"(.jpg","url":")" +
               std::string(Pellumar::Config::ApiBaseUrl) + "api/film.php?id=" + id +
               R"(","genres":"Drama, Mystery","director":"Ilse Marrow","writer":"Tobiah Quennell",)"
               R"("actors":"Mara Veldt, Orrin Castellane","poster":"posters/)" +
               id + R"(.jpg","description":")" + description + R"(","full_info":"2014 - Drama - 112 min"})";
    };
    while (body.size() < bytes) {
        if (films > 0) {
            body += ',';
        }
        body += film(films++);
    }
    body += R"(],"no_poster_films":[)";
    for (std::size_t n = 0; n < 1000; ++n) {
        body += (n > 0 ? "," : "") + film(n);
    }
    body += R"(],"total":")" + std::to_string(films) + R"(","total_pages":1,"current_page":1,"per_page":0})";
    return body;
}

inline std::string MiB(long long kib) {
    return std::to_string(kib / 1024) + " MiB";
}

} // namespace Pellumar::Tests
