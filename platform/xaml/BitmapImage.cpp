#include "platform/xaml/BitmapImage.h"

#include "platform/async/Dispatcher.h"
#include "platform/async/FireAndForget.h"
#include "platform/async/Task.h"
#include "platform/http/HttpClient.h"
#include "platform/xaml/ApplicationResource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <coroutine>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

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
// bytes each; a pool of its own bounds how many such decodes hold memory at once. The pool outlives every
// application object; its threads never touch one.
QThreadPool& DecodePool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(2);
        return created;
    }();
    return *pool;
}

// When the application object goes, decodes that have not started are dropped and the running ones are
// waited for, for a bounded time: a decode must not go on into the process's exit, where Qt's own
// globals (the image plugins among them) are torn down under it.
// Counts application objects, so work begun under one is not finished under the next.
std::atomic<int> ApplicationGeneration = 0;

void StopDecodes() {
    ++ApplicationGeneration;
    DecodePool().clear();
    DecodePool().waitForDone(3000);
}

// Post routines run first thing in the application's destructor, while it is still whole.
void WatchApplication() {
    qAddPostRoutine(StopDecodes);
}
Q_COREAPP_STARTUP_FUNCTION(WatchApplication)

// The suspended coroutine waiting for one decode. Resumed on the UI thread with the result; when the
// result cannot get there (the decode was dropped, or there is no application to run it on), the
// coroutine is destroyed where it waits instead, so neither it nor what it holds is left behind.
class DecodeWaiter {
public:
    explicit DecodeWaiter(std::coroutine_handle<> handle) : _handle(handle) {}
    DecodeWaiter(const DecodeWaiter&) = delete;
    DecodeWaiter& operator=(const DecodeWaiter&) = delete;
    ~DecodeWaiter() {
        if (_handle) {
            _handle.destroy();
        }
    }
    void Resume() { std::exchange(_handle, {}).resume(); }

private:
    std::coroutine_handle<> _handle;
};

// co_await of a decode on the pool; the coroutine resumes on the UI thread.
class DecodeOnWorker {
public:
    DecodeOnWorker(QByteArray bytes, QSize target) : _bytes(std::move(bytes)), _target(target) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        static std::once_flag limitSet;
        std::call_once(limitSet, [] {
            // Qt's own cap on one decode's memory, a second line behind the header check.
            QImageReader::setAllocationLimit(static_cast<int>(BitmapImage::MaxPixels * 4 / (1024 * 1024)) +
                                             1);
        });
        // The waiter keeps the coroutine, and so this object, alive until it is resumed or destroyed.
        auto waiter = std::make_shared<DecodeWaiter>(handle);
        DecodePool().start([this, waiter] {
            _result = Decode(_bytes, _target);
            platform::async::PostToUiThread([waiter] { waiter->Resume(); });
        });
    }
    Decoded await_resume() { return std::move(_result); }

private:
    QByteArray _bytes;
    QSize _target;
    Decoded _result;
};

QByteArray ReadResource(const QString& path, const std::string& address) {
    QFile file(path);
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
    const int generation = ApplicationGeneration;
    try {
        QByteArray bytes;
        auto& text = address.OriginalString();
        if (auto path = ApplicationResourcePath(text)) {
            bytes = ReadResource(*path, text);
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
            // Named, not a temporary (platform/async/Task.h says why).
            auto download = client->GetBytesAsync(address);
            auto body = co_await download;
            bytes = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
        }
        // A download that ends after its application went (the client serves the next one) is dropped.
        if (weak.expired() || generation != ApplicationGeneration) {
            co_return;
        }
        DecodeOnWorker decoding(std::move(bytes), size);
        Decoded decoded = co_await decoding;
        image = std::move(decoded.Image);
        error = std::move(decoded.Error);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "the picture could not be loaded";
    }
    if (generation != ApplicationGeneration) {
        co_return;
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
