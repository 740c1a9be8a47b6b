/*
 * Paints a rounded rectangle from stored settings: each setter records its values and asks for a
 * repaint, and painting fills the shape before drawing the outline over its edge.
 */
#include "platform/xaml/SurfaceWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::xaml {

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {}

void SurfaceWidget::SetBackground(std::optional<QColor> color) {
    _background = color;
    update();
}

void SurfaceWidget::SetOutline(std::optional<QColor> color, double width) {
    _outline = color;
    _outlineWidth = width;
    update();
}

void SurfaceWidget::SetCornerRadius(double radius) {
    _radius = radius;
    update();
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
    if (!_background && !(_outline && _outlineWidth > 0)) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke lies half on each side of its path, so an outline 2 wide moves the path in by 1 and
    // stays within the widget.
    double inset = _outline ? _outlineWidth / 2 : 0;
    QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(area, _radius, _radius);
    if (_background) {
        painter.fillPath(path, *_background);
    }
    if (_outline && _outlineWidth > 0) {
        painter.setPen(QPen(*_outline, _outlineWidth));
        painter.drawPath(path);
    }
}

} // namespace platform::xaml
