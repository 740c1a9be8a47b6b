#include "platform/xaml/BitmapImage.h"

#include "platform/async/FireAndForget.h"
#include "platform/async/Task.h"
#include "platform/http/HttpClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <list>
#include <mutex>
#include <unordered_map>

namespace platform::xaml {

namespace {

struct Decoded {
    QImage Image;
    std::string Error;
};

// Decoded pictures by address and decode size, least recently used first out. UI thread only.
class PictureCache {
public:
    std::optional<QImage> Find(const std::string& key) {
        auto it = _index.find(key);
        if (it == _index.end()) {
            return std::nullopt;
        }
        _entries.splice(_entries.end(), _entries, it->second);
        return it->second->second;
    }
    void Add(const std::string& key, const QImage& image) {
        auto bytes = static_cast<std::size_t>(image.sizeInBytes());
        if (bytes > _capacity) {
            return;
        }
        if (auto it = _index.find(key); it != _index.end()) {
            _size -= static_cast<std::size_t>(it->second->second.sizeInBytes());
            _entries.erase(it->second);
            _index.erase(it);
        }
        _entries.emplace_back(key, image);
        _index[key] = std::prev(_entries.end());
        _size += bytes;
        Trim();
    }
    void Capacity(std::size_t bytes) {
        _capacity = bytes;
        Trim();
    }
    std::size_t Capacity() const { return _capacity; }
    std::size_t Size() const { return _size; }
    void Clear() {
        _entries.clear();
        _index.clear();
        _size = 0;
    }

private:
    void Trim() {
        while (_size > _capacity && !_entries.empty()) {
            _size -= static_cast<std::size_t>(_entries.front().second.sizeInBytes());
            _index.erase(_entries.front().first);
            _entries.pop_front();
        }
    }
    std::list<std::pair<std::string, QImage>> _entries;
    std::unordered_map<std::string, std::list<std::pair<std::string, QImage>>::iterator> _index;
    std::size_t _size = 0;
    std::size_t _capacity = 128 * 1024 * 1024;
};

PictureCache& Cache() {
    static PictureCache cache;
    return cache;
}

std::string CacheKey(const std::string& address, QSize size) {
    return address + "@" + std::to_string(size.isValid() ? size.width() : 0) + "x" +
           std::to_string(size.isValid() ? size.height() : 0);
}

// Runs on a worker thread: nothing here touches the UI.
Decoded Decode(const QByteArray& bytes, QSize target) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return {{}, "the data is not a picture"};
    }
    auto size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return {{}, "the picture's size cannot be read"};
    }
    // The header alone decides: a picture claiming more pixels than we accept is refused before any
    // pixel memory is taken.
    if (static_cast<long long>(size.width()) * size.height() > BitmapImage::MaxPixels) {
        return {{},
                "the picture is too large (" + std::to_string(size.width()) + "x" +
                    std::to_string(size.height()) + " pixels)"};
    }
    if (target.isValid() && !target.isEmpty()) {
        auto scaled = size.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < size.width() && scaled.height() < size.height()) {
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {{}, "the picture cannot be decoded: " + reader.errorString().toStdString()};
    }
    return {image.convertToFormat(QImage::Format_ARGB32_Premultiplied), {}};
}

// A picture may decode at full size before it is scaled (PNG cannot decode scaled), up to MaxPixels at four
// bytes each; a pool of its own bounds how many such decodes hold memory at once.
QThreadPool& DecodePool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(2);
        return created;
    }();
    return *pool;
}

QFuture<Decoded> DecodeAsync(QByteArray bytes, QSize target) {
    static std::once_flag limitSet;
    std::call_once(limitSet, [] {
        // Qt's own cap on one decode's memory, a second line behind the header check.
        QImageReader::setAllocationLimit(static_cast<int>(BitmapImage::MaxPixels * 4 / (1024 * 1024)) + 1);
    });
    auto promise = std::make_shared<QPromise<Decoded>>();
    auto future = promise->future();
    promise->start();
    DecodePool().start([promise, bytes = std::move(bytes), target] {
        promise->addResult(Decode(bytes, target));
        promise->finish();
    });
    return future;
}

QByteArray ReadResource(const std::string& address) {
    constexpr std::string_view scheme = "ms-appx:///";
    QFile file(QString::fromStdString(":/ms-appx/" + address.substr(scheme.size())));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("no such application resource: " + address);
    }
    return file.readAll();
}

// Keeps only a weak reference while it waits, so a picture nobody shows any more is not kept alive by
// its own download.
platform::async::FireAndForget Fetch(std::weak_ptr<BitmapImage> weak, platform::uri::Uri address, QSize size,
                                     std::function<void(BitmapImage&, QImage, std::string)> finish) {
    QImage image;
    std::string error;
    try {
        QByteArray bytes;
        auto& text = address.OriginalString();
        if (text.rfind("ms-appx:///", 0) == 0) {
            bytes = ReadResource(text);
        } else {
            // The client goes at the event loop's next turn, not inside the completion of its own
            // request that resumed us here.
            auto client = std::make_shared<platform::http::HttpClient>();
            struct ReleaseLater {
                std::shared_ptr<platform::http::HttpClient> Client;
                ~ReleaseLater() {
                    if (QCoreApplication::instance()) {
                        QTimer::singleShot(0, QCoreApplication::instance(), [client = std::move(Client)] {});
                    }
                }
            } releaseLater{client};
            // Awaited tasks stay named: GCC 12 destroys a temporary operand of co_await twice when the
            // awaited operation fails.
            auto download = client->GetBytesAsync(address);
            auto body = co_await download;
            bytes = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
        }
        if (weak.expired()) {
            co_return;
        }
        auto decoding = qCoro(DecodeAsync(std::move(bytes), size));
        auto finished = decoding.waitForFinished();
        Decoded decoded = co_await finished;
        image = std::move(decoded.Image);
        error = std::move(decoded.Error);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "the picture could not be loaded";
    }
    if (auto self = weak.lock()) {
        finish(*self, std::move(image), std::move(error));
    }
}

} // namespace

BitmapImage::BitmapImage(const platform::uri::Uri& uriSource) : _uriSource(uriSource) {}

BitmapImage::~BitmapImage() = default;

void BitmapImage::Load(QSize decodeSize) {
    if (_state != State::Idle) {
        return;
    }
    _state = State::Loading;
    auto key = CacheKey(_uriSource.OriginalString(), decodeSize);
    std::weak_ptr<BitmapImage> weak = std::static_pointer_cast<BitmapImage>(shared_from_this());
    if (auto cached = Cache().Find(key)) {
        // Still later than this call, as a fetched picture would be.
        QTimer::singleShot(0, [weak, image = *cached] {
            if (auto self = weak.lock()) {
                self->Finish(image, {});
            }
        });
        return;
    }
    Fetch(weak, _uriSource, decodeSize, [key](BitmapImage& self, QImage image, std::string error) {
        if (!image.isNull()) {
            Cache().Add(key, image);
        }
        self.Finish(std::move(image), std::move(error));
    });
}

void BitmapImage::Finish(QImage image, std::string error) {
    auto self = shared_from_this();
    if (!image.isNull()) {
        _image = std::move(image);
        _state = State::Opened;
        RoutedEventArgs args;
        ImageOpened.Raise(AsObject(), args);
    } else {
        _state = State::Failed;
        _errorMessage = error.empty() ? "the picture could not be loaded" : error;
        ExceptionRoutedEventArgs args(_errorMessage);
        ImageFailed.Raise(AsObject(), args);
    }
}

void BitmapImage::CacheCapacityBytes(std::size_t bytes) {
    Cache().Capacity(bytes);
}
std::size_t BitmapImage::CacheCapacityBytes() {
    return Cache().Capacity();
}
std::size_t BitmapImage::CacheSizeBytes() {
    return Cache().Size();
}
void BitmapImage::ClearCache() {
    Cache().Clear();
}

} // namespace platform::xaml
