/*
 * Paints a decoded picture in a widget of its own and ties that widget to a BitmapImage. Setting a
 * source subscribes to its events, starts the load if nobody has, and refreshes the widget through
 * Show. When the source opens or fails, the widget is refreshed first and the event is then raised
 * again with this element as sender. Stretch and corner radius are kept both here, for the
 * getters, and in the widget, for painting.
 */
#include "platform/xaml/Image.h"

#include <QGuiApplication>

#include "platform/xaml/markup/ElementRegistry.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace platform::xaml {

namespace {

// Image writes the fields directly. After a change of image or stretch it must call Changed, since
// both affect the size; a new radius needs only a repaint.
class PictureWidget final : public QWidget {
public:
    QImage image;
    Stretch stretch = Stretch::Uniform;
    double radius = 0;

    PictureWidget() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); }

    void Changed() {
        auto policy = sizePolicy();
        // The policy flag must agree with hasHeightForWidth, and both change when a picture
        // arrives or goes.
        policy.setHeightForWidth(!image.isNull() && stretch == Stretch::Uniform);
        setSizePolicy(policy);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override { return image.isNull() ? QSize(0, 0) : image.size(); }
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return !image.isNull() && stretch == Stretch::Uniform; }
    int heightForWidth(int width) const override {
        if (image.isNull() || image.width() == 0) {
            return 0;
        }
        // The width is capped at the picture's own, so a picture is not given height for
        // enlarging. A 400 by 200 picture gets height 100 at width 200, and 200 at width 800.
        return static_cast<int>(
            std::lround(std::min<double>(width, image.width()) * image.height() / image.width()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image.isNull() || width() <= 0 || height() <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF area = rect();
        QSizeF size = image.size();
        switch (stretch) {
        case Stretch::None:
            break;
        case Stretch::Fill:
            size = area.size();
            break;
        case Stretch::Uniform:
            // In a 200 by 200 area a 400 by 200 picture becomes 200 by 100 here, and stays 400 by
            // 200 under UniformToFill.
            size.scale(area.size(), Qt::KeepAspectRatio);
            break;
        case Stretch::UniformToFill:
            size.scale(area.size(), Qt::KeepAspectRatioByExpanding);
            break;
        }
        // Centred on the area, so what overflows is cut equally on both sides: 400 by 200 in a 200
        // by 200 area starts at x = -100.
        QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                      size.width(), size.height());
        // The rounding follows the part that shows. On the full target, the corners of an
        // overflowing picture would lie outside the widget.
        QRectF visible = target.intersected(area);
        if (radius > 0) {
            QPainterPath clip;
            clip.addRoundedRect(visible, radius, radius);
            painter.setClipPath(clip);
        } else {
            painter.setClipRect(area);
        }
        painter.drawImage(target, image);
    }
};

// The constructor hands the base a PictureWidget, which is what makes the unchecked cast valid.
// Null stays null, and callers test for it.
PictureWidget* Picture(QWidget* widget) {
    return static_cast<PictureWidget*>(widget);
}

} // namespace

Image::Image() : FrameworkElement(new PictureWidget) {}

Image::~Image() = default;

void Image::Source(std::shared_ptr<BitmapImage> value) {
    // The old source is let go before the new one is stored, so its late events cannot be reported
    // as the new one's.
    _openedRevoker.Revoke();
    _failedRevoker.Revoke();
    _source = std::move(value);
    // Clears the previous picture at once, or shows the new one if it is already open.
    Show();
    if (!_source) {
        // Subscribing comes before Load below, so an event raised from within Load is not missed.
        return;
    }
    // The revokers are members, so these subscriptions end with this element.
    _openedRevoker = _source->ImageOpened.AddRevoker([this](const std::any&, RoutedEventArgs&) {
        // The picture is in place before handlers of ImageOpened run.
        Show();
        auto self = std::static_pointer_cast<UIElement>(weak_from_this().lock());
        RoutedEventArgs args;
        args.OriginalSource(self);
        ImageOpened.Raise(self ? Box(self) : std::any(), args);
    });
    _failedRevoker = _source->ImageFailed.AddRevoker([this](const std::any&, ExceptionRoutedEventArgs& e) {
        Show();
        auto self = std::static_pointer_cast<UIElement>(weak_from_this().lock());
        // Fresh arguments are made so that OriginalSource names this element while the source's
        // message is kept.
        ExceptionRoutedEventArgs args(e.ErrorMessage());
        args.OriginalSource(self);
        ImageFailed.Raise(self ? Box(self) : std::any(), args);
    });
    switch (_source->LoadState()) {
    case BitmapImage::State::Idle: {
        QSize size;
        // NaN means unset. Only when both extents are set do they decide the size; otherwise a
        // visible widget's current size does, and failing that the size stays empty.
        if (!std::isnan(Width()) && !std::isnan(Height())) {
            size = QSize(static_cast<int>(Width()), static_cast<int>(Height()));
        } else if (auto widget = Widget(); widget && !widget->size().isEmpty() && widget->isVisible()) {
            size = widget->size();
        }
        // Decoded for the screen's pixels, not the layout's, so that pictures stay sharp on scaled displays.
        if (!size.isEmpty()) {
            qreal ratio = Widget() ? Widget()->devicePixelRatioF() : qApp->devicePixelRatio();
            // A 100 by 50 element at a ratio of 1.5 asks for 150 by 75 pixels.
            size = (QSizeF(size) * ratio).toSize();
        }
        _source->Load(size);
        break;
    }
    case BitmapImage::State::Loading:
        break;
    case BitmapImage::State::Opened:
    case BitmapImage::State::Failed: {
        // A picture that has already finished reports to this element too, after this call.
        std::weak_ptr<BitmapImage> weakSource = _source;
        auto self = weak_from_this();
        // The lambda holds weak pointers, so a pending report keeps neither the element nor the
        // picture alive. It is dropped if another source has been set by the time it runs.
        QTimer::singleShot(0, Widget(), [self, weakSource] {
            auto element = std::static_pointer_cast<Image>(self.lock());
            auto source = weakSource.lock();
            if (!element || !source || element->_source != source) {
                return;
            }
            if (source->LoadState() == BitmapImage::State::Opened) {
                RoutedEventArgs args;
                element->ImageOpened.Raise(Box(element), args);
            } else {
                ExceptionRoutedEventArgs args(source->ErrorMessage());
                element->ImageFailed.Raise(Box(element), args);
            }
        });
        break;
    }
    }
}

void Image::SourceFromText(const std::optional<std::string>& address) {
    if (!address || address->empty()) {
        Source(nullptr);
        return;
    }
    try {
        // Only a malformed address clears the source; other exceptions travel on to the caller.
        Source(std::make_shared<BitmapImage>(platform::uri::Uri(*address)));
    } catch (const platform::uri::UriFormatException&) {
        Source(nullptr);
    }
}

void Image::Stretch(platform::xaml::Stretch value) {
    _stretch = value;
    if (auto picture = Picture(Widget())) {
        picture->stretch = value;
        picture->Changed();
    }
}

void Image::CornerRadius(double value) {
    _cornerRadius = value;
    if (auto picture = Picture(Widget())) {
        picture->radius = value;
        picture->update();
    }
}

void Image::Show() {
    auto picture = Picture(Widget());
    if (!picture) {
        return;
    }
    // Any state but Opened gives a null image, which paints nothing and asks for no space.
    picture->image =
        _source && _source->LoadState() == BitmapImage::State::Opened ? _source->Image() : QImage();
    picture->Changed();
    InvalidateLayout();
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<Image> registration("Image", [](auto& type) {
    type.Inherits("FrameworkElement");
    type.Bindable(
        "Source",
        [](Image& e, const AttributeValue& v) {
            // A literal address must be one: a typo fails the load instead of showing nothing.
            e.Source(std::make_shared<BitmapImage>(platform::uri::Uri(v.Text())));
        },
        [](Image& e, const std::any& value) { e.SourceFromText(ToText(value)); });
    type.Attribute("Stretch", [](Image& e, const AttributeValue& v) {
        e.Stretch(v.AsEnum<platform::xaml::Stretch>({{"None", Stretch::None},
                                                     {"Fill", Stretch::Fill},
                                                     {"Uniform", Stretch::Uniform},
                                                     {"UniformToFill", Stretch::UniformToFill}}));
    });
    type.Attribute("CornerRadius", [](Image& e, const AttributeValue& v) { e.CornerRadius(v.AsDouble()); });
});

} // namespace

} // namespace platform::xaml
