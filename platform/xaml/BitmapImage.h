// A picture from an address. It is fetched with the platform's HttpClient and decoded on a worker thread,
// scaled to the size its Image asks for; ImageOpened or ImageFailed follow on the UI thread. Decoded
// pictures are kept in a process-wide cache by address and size, bounded in bytes, so a card that scrolls
// back into view shows its poster at once. Pictures whose header claims more than MaxPixels fail before any
// pixel memory is taken.
#pragma once

#include "platform/uri/Uri.h"
#include "platform/xaml/DependencyObject.h"
#include "platform/xaml/Event.h"
#include "platform/xaml/RoutedEventArgs.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <optional>
#include <string>

namespace platform::xaml {

class BitmapImage : public DependencyObject {
public:
    explicit BitmapImage(const platform::uri::Uri& uriSource);
    ~BitmapImage() override;

    const platform::uri::Uri& UriSource() const { return _uriSource; }

    enum class State { Idle, Loading, Opened, Failed };
    State LoadState() const { return _state; }
    // The decoded picture once opened (null before and after a failure).
    const QImage& Image() const { return _image; }
    // The failure's message once failed.
    const std::string& ErrorMessage() const { return _errorMessage; }

    // Starts the fetch and decode unless it has started already; decodeSize (when valid) is the size the
    // picture is scaled to keep its aspect ratio while covering. Raises ImageOpened or ImageFailed later,
    // never during this call. Needs a running event loop.
    void Load(QSize decodeSize = {});

    Event<RoutedEventArgs> ImageOpened;
    Event<ExceptionRoutedEventArgs> ImageFailed;

    // The largest picture accepted, in pixels (width times height), and the memory cap of the decode.
    static constexpr long long MaxPixels = 64LL * 1024 * 1024;
    // The decoded-picture cache.
    static void CacheCapacityBytes(std::size_t bytes);
    static std::size_t CacheCapacityBytes();
    static std::size_t CacheSizeBytes();
    static void ClearCache();

private:
    void Finish(QImage image, std::string error);
    platform::uri::Uri _uriSource;
    State _state = State::Idle;
    QImage _image;
    std::string _errorMessage;
};

} // namespace platform::xaml
