#include "platform/xaml/MediaElement.h"

#include "platform/media/VideoPlayerView.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QUrl>

namespace platform::xaml {

MediaElement::MediaElement() : FrameworkElement(new media::VideoPlayerView) {
    // The player takes the double click on its picture itself (and recognises double taps by touch), so the
    // event is raised from its signal rather than from the element's own input filter. The destructor cuts
    // the connection before this element is gone; the widget itself is deleted later.
    QObject::connect(Player(), &media::VideoPlayerView::DoubleTapped, Player(), [this](QPointF position) {
        auto element = std::static_pointer_cast<UIElement>(weak_from_this().lock());
        QWidget* widget = Widget();
        if (!element || widget == nullptr || !DoubleTapped.HasHandlers()) {
            return;
        }
        const QPoint whole = position.toPoint();
        const QPointF global = QPointF(widget->mapToGlobal(whole)) + (position - whole);
        DoubleTappedRoutedEventArgs args;
        args.GlobalPosition({global.x(), global.y()});
        args.OriginalSource(element);
        DoubleTapped.Raise(Box(element), args);
    });
}

MediaElement::~MediaElement() {
    if (auto* player = Player()) {
        // Nothing may reach this element from the widget once it is going (the widget is deleted later).
        QObject::disconnect(player, &media::VideoPlayerView::DoubleTapped, nullptr, nullptr);
        // The widget releases its pipeline as it is deleted (which is soon, see ~UIElement), without
        // waiting for it; releasing it here as well would first make a fresh player for nothing.
    }
}

media::VideoPlayerView* MediaElement::Player() const {
    return static_cast<media::VideoPlayerView*>(Widget());
}

void MediaElement::Source(const platform::uri::Uri& value) {
    _source = value;
    if (auto* player = Player()) {
        // The canonical form is what goes on the wire; it is already percent-encoded.
        player->SetSource(
            QUrl::fromEncoded(QByteArray::fromStdString(value.AbsoluteUri()), QUrl::StrictMode));
    }
}

std::chrono::milliseconds MediaElement::Position() const {
    auto* player = Player();
    return player != nullptr ? player->Position() : std::chrono::milliseconds(0);
}

void MediaElement::Position(std::chrono::milliseconds value) {
    if (auto* player = Player()) {
        player->SetPosition(value);
    }
}

bool MediaElement::AutoPlay() const {
    auto* player = Player();
    return player == nullptr || player->AutoPlay();
}

void MediaElement::AutoPlay(bool value) {
    if (auto* player = Player()) {
        player->SetAutoPlay(value);
    }
}

bool MediaElement::AreTransportControlsEnabled() const {
    auto* player = Player();
    return player != nullptr && player->TransportControlsEnabled();
}

void MediaElement::AreTransportControlsEnabled(bool value) {
    if (auto* player = Player()) {
        player->SetTransportControlsEnabled(value);
    }
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<MediaElement> registration("MediaElement", [](auto& type) {
    type.Inherits("FrameworkElement");
    type.Attribute("AutoPlay", [](MediaElement& e, const AttributeValue& v) { e.AutoPlay(v.AsBool()); });
    type.Attribute("AreTransportControlsEnabled", [](MediaElement& e, const AttributeValue& v) {
        e.AreTransportControlsEnabled(v.AsBool());
    });
});

} // namespace

} // namespace platform::xaml
