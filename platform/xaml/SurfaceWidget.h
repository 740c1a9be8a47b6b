// A plain widget that paints a rounded background and outline: the widget of panels, borders, frames and
// user controls, and the surfaces of the window and the dialog. Owned by its Qt parent or its element.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace platform::xaml {

class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(QWidget* parent = nullptr);
    void SetBackground(std::optional<QColor> color);
    void SetOutline(std::optional<QColor> color, double width);
    void SetCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> _background, _outline;
    double _outlineWidth = 0, _radius = 0;
};

} // namespace platform::xaml
