// The video player element: plays the stream at Source over the media layer's player widget, with
// transport controls when AreTransportControlsEnabled is set. Any Position is accepted; the player keeps it
// inside the media. A double click or double tap on the picture raises DoubleTapped.
#pragma once

#include "platform/uri/Uri.h"
#include "platform/xaml/FrameworkElement.h"

#include <chrono>
#include <optional>

namespace platform::media {
class VideoPlayerView;
}

namespace platform::xaml {

class MediaElement : public FrameworkElement {
public:
    MediaElement();
    ~MediaElement() override;

    // The address last given, absent until one is; setting it opens that stream in place of any earlier one.
    const std::optional<platform::uri::Uri>& Source() const { return _source; }
    void Source(const platform::uri::Uri& value);

    // The playback position. Positions before the start or past the end are kept inside the media by the
    // player, so reading back after a set can give the nearest position the media has.
    std::chrono::milliseconds Position() const;
    void Position(std::chrono::milliseconds value);

    // Whether a newly set source starts playing by itself (on unless markup says otherwise).
    bool AutoPlay() const;
    void AutoPlay(bool value);
    bool AreTransportControlsEnabled() const;
    void AreTransportControlsEnabled(bool value);

    // The player widget, or null once Qt has deleted it.
    platform::media::VideoPlayerView* Player() const;

private:
    std::optional<platform::uri::Uri> _source;
};

} // namespace platform::xaml
