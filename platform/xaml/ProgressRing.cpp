/*
 * Draws the busy ring and moves it by elapsed time. ProgressRing hands IsActive to its widget,
 * which restarts a clock and runs a repaint timer; each paint works out the angle and length
 * afresh from the clock, so a late tick costs smoothness but not speed. Activation, showing and
 * hiding all decide through Refresh whether the timer runs.
 */
#include "platform/xaml/ProgressRing.h"

#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace platform::xaml {

namespace {

// A ring segment that turns while active, its length breathing so the motion reads as calm, not a spinner
// on a loop. Runs its timer only while active and shown.
class RingWidget final : public QWidget {
public:
    RingWidget() {
        // About 60 repaints a second (1000 / 16 = 62.5).
        _timer.setInterval(16);
        QObject::connect(&_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetActive(bool active) {
        _active = active;
        if (active) {
            _clock.start();
        }
        Refresh();
        // Needed when turning off as well: the timer no longer repaints, and the last arc would
        // stay visible.
        update();
    }
    bool Animating() const { return _timer.isActive(); }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void showEvent(QShowEvent*) override { Refresh(); }
    void hideEvent(QHideEvent*) override { Refresh(); }
    void paintEvent(QPaintEvent*) override {
        if (!_active) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double side = std::min(width(), height());
        // At 48 by 48 the stroke is 4 wide and the ring 40 across, which leaves room for the half
        // of the stroke that lies outside the path.
        double thickness = std::max(2.0, side / 12);
        QRectF ring((width() - side) / 2 + thickness, (height() - side) / 2 + thickness, side - 2 * thickness,
                    side - 2 * thickness);
        double t = _clock.isValid() ? _clock.elapsed() / 1000.0 : 0;
        // 300 degrees a second, so a full turn takes 1.2 seconds.
        double rotation = std::fmod(t * 300, 360);
        // The length swings between 60 and 260 degrees, starting from 160 at t = 0.
        double span = 60 + 200 * (0.5 + 0.5 * std::sin(t * 2.4));
        QPen pen(Theme::Accent(), thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // drawArc counts sixteenths of a degree, anticlockwise when positive; the minus signs make
        // the ring turn clockwise.
        painter.drawArc(ring, static_cast<int>(-rotation * 16), static_cast<int>(-span * 16));
    }

private:
    void Refresh() {
        if (_active && isVisible()) {
            _timer.start();
        } else {
            _timer.stop();
        }
    }
    QTimer _timer;
    QElapsedTimer _clock;
    bool _active = false;
};

} // namespace

ProgressRing::ProgressRing() : Control(new RingWidget) {
    Width(48);
    Height(48);
    HorizontalAlignment(platform::xaml::HorizontalAlignment::Center);
    VerticalAlignment(platform::xaml::VerticalAlignment::Center);
}

void ProgressRing::IsActive(bool value) {
    _isActive = value;
    if (auto ring = static_cast<RingWidget*>(Widget())) {
        ring->SetActive(value);
    }
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<ProgressRing> registration("ProgressRing", [](auto& type) {
    type.Inherits("Control");
    type.Attribute("IsActive", [](ProgressRing& e, const AttributeValue& v) { e.IsActive(v.AsBool()); });
});

} // namespace

} // namespace platform::xaml
