#include "Routes.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "ByteRange.h"

namespace Pellumar::SampleSite {
namespace {

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

constexpr std::array<std::string_view, 3> Qualities = {"480", "720", "1080"};
constexpr std::size_t ChunkSize = 64 * 1024;

void Fail(Response& res, int status, std::string_view message) {
    res.status = status;
    res.set_content(std::string(message) + "\n", "text/plain; charset=utf-8");
}

bool IsNumber(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric query parameter, or a 400 answer naming what is wrong with it.
bool NumberParameter(const Request& req, Response& res, const char* name, std::string& value) {
    if (!req.has_param(name)) {
        Fail(res, 400, std::string("missing parameter \"") + name + "\"");
        return false;
    }
    value = req.get_param_value(name);
    if (!IsNumber(value)) {
        Fail(res, 400, std::string("parameter \"") + name + "\" must be a number");
        return false;
    }
    return true;
}

// The decoded path must stay inside the site: absolute, no "." or ".." segment, no backslash and no
// control character that a file system might read differently.
bool IsSafePath(std::string_view path) {
    if (path.empty() || path.front() != '/')
        return false;
    for (char c : path)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void Send(Response& res, const Answer& answer) {
    res.status = 200;
    res.set_content(answer.Body, answer.ContentType.c_str());
}

// Sends a file of the data folder, honouring a single byte range so that a player can seek.
void ServeFile(const Request& req, Response& res, const std::filesystem::path& file,
               const char* contentType) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        Fail(res, 404, "not found");
        return;
    }
    const std::uint64_t size = std::filesystem::file_size(file, error);
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (error || !*stream) {
        Fail(res, 404, "not found");
        return;
    }

    res.set_header("Accept-Ranges", "bytes");
    ByteRangeRequest range;
    if (req.has_header("Range"))
        range = ParseByteRange(req.get_header_value("Range"), size);

    std::uint64_t first = 0;
    std::uint64_t length = size;
    switch (range.Result) {
    case ByteRangeRequest::Kind::Unsatisfiable:
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        Fail(res, 416, "range not satisfiable");
        return;
    case ByteRangeRequest::Kind::Partial:
        first = range.First;
        length = range.Last - range.First + 1;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.First) + "-" +
                                            std::to_string(range.Last) + "/" + std::to_string(size));
        break;
    case ByteRangeRequest::Kind::Whole:
        res.status = 200;
        break;
    }
    if (length == 0) {
        // A provider of length 0 would switch the library to chunked transfer.
        res.set_content("", contentType);
        return;
    }
    res.set_content_provider(
        static_cast<std::size_t>(length), contentType,
        [stream, first](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
            std::array<char, ChunkSize> buffer;
            const std::size_t count = std::min(wanted, buffer.size());
            stream->seekg(static_cast<std::streamoff>(first + offset));
            stream->read(buffer.data(), static_cast<std::streamsize>(count));
            // A file cut short under us ends the connection rather than sending a short body.
            if (static_cast<std::size_t>(stream->gcount()) != count)
                return false;
            return sink.write(buffer.data(), count);
        });
}

} // namespace

void InstallRoutes(httplib::Server& server, const Site& site) {
    server.set_pre_routing_handler([](const Request& req, Response& res) {
        // The library parses Range itself and, once a handler has answered, cuts the body by it again;
        // in this version it mislabels a range that runs past the end and reads past the end of a
        // provider. Ranges are answered by ServeFile from the header alone, so the parsed copy goes.
        const_cast<Request&>(req).ranges.clear();
        if (!IsSafePath(req.path)) {
            Fail(res, 400, "path not allowed");
            return HandlerResponse::Handled;
        }
        return HandlerResponse::Unhandled;
    });

    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        if (res.body.empty())
            Fail(res, res.status, res.status == 404 ? "not found" : "request failed");
        // Unhandled keeps the library from applying ranges to the error text.
        return HandlerResponse::Unhandled;
    }));

    server.set_exception_handler(
        [](const Request&, Response& res, std::exception_ptr) { Fail(res, 500, "internal error"); });

    server.Get("/api/index.php", [&site](const Request& req, Response& res) {
        if (req.has_param("q") && !req.get_param_value("q").empty())
            Send(res, site.Films.Search(req.get_param_value("q")));
        else
            Send(res, site.Films.FrontList());
    });

    server.Get("/api/film.php", [&site](const Request& req, Response& res) {
        std::string id;
        if (NumberParameter(req, res, "id", id))
            Send(res, site.Films.FilmRecord(id));
    });

    server.Get("/proxy.php", [&site](const Request& req, Response& res) {
        std::string groupId;
        std::string videoId;
        std::string quality;
        if (!NumberParameter(req, res, "group_id", groupId) ||
            !NumberParameter(req, res, "video_id", videoId) || !NumberParameter(req, res, "quality", quality))
            return;
        const Film* film = site.Films.FindVideo(groupId, videoId);
        if (film == nullptr) {
            Fail(res, 404, "no such video");
            return;
        }
        if (std::find(film->Qualities.begin(), film->Qualities.end(), quality) == film->Qualities.end() ||
            std::find(Qualities.begin(), Qualities.end(), quality) == Qualities.end()) {
            Fail(res, 404, "this video has no quality " + quality);
            return;
        }
        // Every film streams the same three test recordings, one per quality.
        ServeFile(req, res, site.DataDir / "videos" / (quality + ".mp4"), "video/mp4");
    });

    // The site's player page is for browsers; apps stream through proxy.php.
    server.Get("/pellumar.php",
               [](const Request&, Response& res) { Fail(res, 404, "streams are served by proxy.php"); });

    // Only plain file names under these two folders; the pattern alone keeps requests inside them.
    server.Get(R"(/(posters|images)/([A-Za-z0-9_-]{1,64})\.jpg)", [&site](const Request& req, Response& res) {
        const std::string folder = req.matches[1];
        const std::string name = req.matches[2];
        ServeFile(req, res, site.DataDir / folder / (name + ".jpg"), "image/jpeg");
    });
}

} // namespace Pellumar::SampleSite
