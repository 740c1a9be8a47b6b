/*
 * Shows text by painting it on a widget that breaks, trims and shapes the lines itself. Each
 * TextBlock setter stores its value and calls Update, which copies the settings, font and colour
 * to the widget and then calls Changed, so that kept lines are dropped and the layout asks for the
 * size again. Painting works in two kept stages: the lines broken at the present width, then their
 * shaped form. DisplayedText reads the first stage, so it matches what is painted. Assistive
 * technology gets the whole text through an accessibility factory.
 */
#include "platform/xaml/TextBlock.h"

#include "platform/xaml/Theme.h"
#include "platform/xaml/markup/ElementRegistry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace platform::xaml {

namespace {

// Paints text wrapped or on one line, cut with an ellipsis where it does not fit (or beyond MaxLines).
// Breaking and shaping the text is most of what a paint costs, and a grid repaints every card on each
// scroll step with the same texts: the lines at the widget's width are kept, shaped, until the text, the
// settings, the font, the width or the device pixel ratio change.
class TextWidget final : public QWidget {
public:
    // Update writes these fields directly and must call Changed afterwards; until then the kept
    // lines belong to the old values.
    QString text;
    bool wrap = false;
    bool trim = false;
    int maxLines = 0;
    Qt::Alignment alignment = Qt::AlignLeft;

    TextWidget() {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setSizePolicy(policy);
    }

    void Changed() {
        Forget();
        auto policy = sizePolicy();
        // The height depends on the width only while wrapping, and Qt's layouts learn that from
        // this flag.
        policy.setHeightForWidth(wrap);
        setSizePolicy(policy);
        updateGeometry();
        update();
    }

    // The lines shown at width, after wrapping, the line limit and trimming.
    QStringList Lines(int width) const {
        // The width is the only thing compared; changes of text, settings or font empty the kept
        // lines through Forget.
        if (_linesWidth != width) {
            _lines = BreakLines(width);
            _linesWidth = width;
            // Shaped from the lines just replaced; if kept, they would go on painting the old
            // breaks.
            _shaped.clear();
        }
        return _lines;
    }

    // Asks for the width of the longest line as written, with a spare pixel because the measured
    // advance is rounded and the text could otherwise wrap or be cut at its own preferred width.
    QSize sizeHint() const override {
        auto metrics = fontMetrics();
        int width = 0;
        for (auto& line : text.split('\n')) {
            width = std::max(width, metrics.horizontalAdvance(line));
        }
        int lines = wrap ? 1 : std::max<int>(1, static_cast<int>(text.split('\n').size()));
        if (maxLines > 0) {
            // Three written lines with MaxLines 2 ask for the height of two.
            lines = std::min(lines, maxLines);
        }
        if (wrap) {
            return {width + 1, heightForWidth(width + 1)};
        }
        return {width + 1, lines * metrics.lineSpacing()};
    }
    // The zero width lets a layout squeeze the text, which then wraps or is cut.
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }
    bool hasHeightForWidth() const override { return wrap; }
    int heightForWidth(int width) const override {
        // Layouts ask at widths other than the present one; those are broken afresh and not kept.
        const auto count =
            width == _linesWidth ? _lines.size() : static_cast<qsizetype>(BreakLines(width).size());
        // Empty text breaks into no lines but still takes the height of one, so a block does not
        // collapse when its text is cleared.
        return static_cast<int>(std::max<qsizetype>(1, count)) * fontMetrics().lineSpacing();
    }

protected:
    void changeEvent(QEvent* event) override {
        // Covers fonts inherited from a parent as well as those set by Update, since either
        // changes where lines break.
        if (event->type() == QEvent::FontChange) {
            Forget();
        }
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const auto& lines = Lines(width());
        if (lines.isEmpty()) {
            return;
        }
        // A move to a screen with another pixel ratio keeps the line breaks but shapes the lines
        // again.
        if (_shaped.empty() || _shapedRatio != devicePixelRatioF()) {
            Shape(lines);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        auto metrics = fontMetrics();
        // Each line sits centred in a line's height, as one line of text drawn into that height would.
        const qreal inset = (metrics.lineSpacing() - metrics.height()) / 2.0;
        int y = 0;
        for (const auto& line : _shaped) {
            const qreal free = width() - line.size().width();
            const qreal x = alignment & Qt::AlignHCenter ? free / 2 : alignment & Qt::AlignRight ? free : 0;
            painter.drawStaticText(QPointF(x, y + inset), line);
            y += metrics.lineSpacing();
            // Lines well below the bottom edge are not drawn. With a height of 40 and a spacing of
            // 20, the lines at 0, 20 and 40 are painted and the loop ends.
            if (y >= height() + metrics.lineSpacing()) {
                break;
            }
        }
    }

private:
    void Forget() {
        // No real width equals -1, so the next call of Lines breaks the text anew.
        _linesWidth = -1;
        _lines.clear();
        _shaped.clear();
    }

    void Shape(const QStringList& lines) {
        _shaped.clear();
        _shaped.reserve(static_cast<std::size_t>(lines.size()));
        for (const auto& line : lines) {
            QStaticText shaped(line);
            // By default Qt guesses the format, and text that looks like HTML would be rendered as
            // such instead of shown as written.
            shaped.setTextFormat(Qt::PlainText);
            shaped.setPerformanceHint(QStaticText::AggressiveCaching);
            // Does the layout work now, with the font that paintEvent sets; painting with another
            // font would make Qt do it again.
            shaped.prepare(QTransform(), font());
            _shaped.push_back(std::move(shaped));
        }
        _shapedRatio = devicePixelRatioF();
    }

    QStringList BreakLines(int width) const {
        QStringList lines;
        auto metrics = fontMetrics();
        if (text.isEmpty()) {
            return lines;
        }
        if (!wrap) {
            // Line breaks in the text still start new lines; trimming cuts each one.
            for (auto& line : text.split('\n')) {
                lines << (trim ? metrics.elidedText(line, Qt::ElideRight, width) : line);
                // Without wrapping, lines beyond the limit are left out, and the last one shown
                // gets no ellipsis on their account.
                if (maxLines > 0 && lines.size() == maxLines) {
                    break;
                }
            }
            return lines;
        }
        QTextLayout layout(text, font());
        QTextOption option;
        // Breaks between words, and within a word only when it does not fit on a line by itself.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool truncated = false;
        for (;;) {
            auto line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // A line has no extent until its width is set, so this comes before its text is read.
            // A width of 0, as before the first layout, is raised to 1.
            line.setLineWidth(std::max(1, width));
            // The line past the limit is created only to learn that text remains: with MaxLines 2,
            // a valid third line sets truncated and is not added.
            if (maxLines > 0 && lines.size() == maxLines) {
                truncated = true;
                break;
            }
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (truncated && !lines.isEmpty()) {
            // The last shown line carries the rest of the text, cut with an ellipsis.
            int start = 0;
            // Adds up the lengths of all lines but the last to find where the last begins. For
            // "The quick " and "brown " that is 10, so the rest starts at "brown" and runs to the
            // end of the text.
            for (int i = 0; i + 1 < lines.size(); ++i) {
                start += lines[i].size();
            }
            // Turns line feeds and runs of spaces into single spaces, as the rest must fit on one
            // line.
            auto rest = text.mid(start).simplified();
            lines.back() =
                trim || maxLines > 0 ? metrics.elidedText(rest, Qt::ElideRight, width) : lines.back();
        }
        // A line can carry the line feed that ended it, which must not be painted. It is removed
        // only now because the offset above counts those characters.
        for (auto& line : lines) {
            while (line.endsWith('\n')) {
                line.chop(1);
            }
        }
        return lines;
    }

    // The lines at _linesWidth (-1: none kept) and the same lines shaped for painting.
    mutable int _linesWidth = -1;
    mutable QStringList _lines;
    mutable std::vector<QStaticText> _shaped;
    qreal _shapedRatio = 0;
};

// The cast relies on the constructor having made the widget a TextWidget; null stays null, and
// callers check for it.
TextWidget* TextOf(QWidget* widget) {
    return static_cast<TextWidget*>(widget);
}

// Text is painted, so without this assistive technology would see an empty, nameless area: a text element
// is published as static text named by its whole text (not the part that fits), as a label is.
class TextAccessible final : public QAccessibleWidget {
public:
    explicit TextAccessible(TextWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override {
        // A name set explicitly on the widget takes precedence over the text.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const TextWidget*>(widget())->text;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* TextAccessibleFactory(const QString&, QObject* object) {
    // The widget class has no meta-object of its own, so it is known by its C++ type, not its class name.
    if (auto* widget = dynamic_cast<TextWidget*>(object)) {
        // Qt's accessibility framework takes over the interface and deletes it.
        return new TextAccessible(widget);
    }
    // Null lets Qt go on to its other factories for this object.
    return nullptr;
}

} // namespace

TextBlock::TextBlock() : FrameworkElement(new TextWidget) {
    // The initialiser of a static local runs once, so the factory is installed with the first text
    // block and not again for later ones.
    static const bool published = [] {
        QAccessible::installFactory(&TextAccessibleFactory);
        return true;
    }();
    (void)published;
    // Applies the default settings, so the widget has the theme's font and colour before any
    // setter is called.
    Update();
}

void TextBlock::Text(std::string value) {
    _text = std::move(value);
    Update();
}
void TextBlock::FontSize(double value) {
    _fontSize = value;
    Update();
}
void TextBlock::FontWeight(platform::xaml::FontWeight value) {
    _fontWeight = value;
    Update();
}
void TextBlock::Foreground(std::optional<QColor> value) {
    _foreground = value;
    Update();
}
void TextBlock::TextWrapping(platform::xaml::TextWrapping value) {
    _wrapping = value;
    Update();
}
void TextBlock::TextTrimming(platform::xaml::TextTrimming value) {
    _trimming = value;
    Update();
}
void TextBlock::TextAlignment(platform::xaml::TextAlignment value) {
    _alignment = value;
    Update();
}
void TextBlock::MaxLines(int value) {
    // 0 means no limit, and negative values are taken as 0.
    _maxLines = std::max(0, value);
    Update();
}

std::string TextBlock::DisplayedText() const {
    auto widget = TextOf(Widget());
    if (!widget) {
        return {};
    }
    // Depends on the widget's present width, so the answer can change with the layout while the
    // text stays the same.
    return widget->Lines(widget->width()).join('\n').toStdString();
}

void TextBlock::Update() {
    auto widget = TextOf(Widget());
    if (!widget) {
        return;
    }
    auto text = QString::fromStdString(_text);
    // Compared before the widget's text is overwritten; the announcement itself waits until all
    // settings are applied.
    const bool renamed = text != widget->text;
    widget->text = std::move(text);
    widget->wrap = _wrapping == platform::xaml::TextWrapping::Wrap;
    // Both kinds of ellipsis are treated alike: the widget cuts at the character that no longer
    // fits.
    widget->trim = _trimming != platform::xaml::TextTrimming::None;
    widget->maxLines = _maxLines;
    widget->alignment = _alignment == platform::xaml::TextAlignment::Center  ? Qt::AlignHCenter
                        : _alignment == platform::xaml::TextAlignment::Right ? Qt::AlignRight
                                                                             : Qt::AlignLeft;
    int weight = QFont::Normal;
    switch (_fontWeight) {
    case platform::xaml::FontWeight::Light:
        weight = QFont::Light;
        break;
    case platform::xaml::FontWeight::Normal:
        weight = QFont::Normal;
        break;
    case platform::xaml::FontWeight::SemiBold:
        weight = QFont::DemiBold;
        break;
    case platform::xaml::FontWeight::Bold:
        weight = QFont::Bold;
        break;
    }
    auto font = Theme::Font(10.5, weight);
    // Replaces the point size given above. Sizes are whole pixels of at least 1: 14.4 gives 14,
    // 14.5 gives 15 and 0.3 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(_fontSize))));
    widget->setFont(font);
    auto palette = widget->palette();
    // With no colour set, the theme's text colour at the time of this call is used.
    palette.setColor(QPalette::WindowText, _foreground.value_or(Theme::Text()));
    widget->setPalette(palette);
    // Offers the whole text wherever it may be cut, even if it happens to fit at present.
    widget->setToolTip(widget->trim || _maxLines > 0 ? widget->text : QString());
    // Has to follow the assignments above, since it derives the size policy from wrap and starts a
    // new measurement.
    widget->Changed();
    InvalidateLayout();
    // Changes of look alone are not announced, and no event is built while no assistive technology
    // is listening.
    if (renamed && QAccessible::isActive()) {
        QAccessibleEvent event(widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

namespace {

using markup::AttributeValue;

const markup::ElementRegistration<TextBlock> registration("TextBlock", [](auto& type) {
    type.Inherits("FrameworkElement");
    // A bound value that ToText cannot express clears the text instead of leaving the previous
    // value on show.
    type.Bindable(
        "Text", [](TextBlock& e, const AttributeValue& v) { e.Text(v.Text()); },
        [](TextBlock& e, const std::any& value) { e.Text(ToText(value).value_or(std::string())); });
    type.TextContent([](TextBlock& e, const std::string& text) { e.Text(text); });
    type.Attribute("FontSize", [](TextBlock& e, const AttributeValue& v) {
        auto size = v.AsDouble();
        // The negated test also refuses NaN.
        if (!(size > 0)) {
            throw std::invalid_argument("must be a positive number");
        }
        e.FontSize(size);
    });
    type.Attribute("FontWeight", [](TextBlock& e, const AttributeValue& v) {
        e.FontWeight(v.AsEnum<platform::xaml::FontWeight>({{"Light", FontWeight::Light},
                                                           {"Normal", FontWeight::Normal},
                                                           {"SemiBold", FontWeight::SemiBold},
                                                           {"Bold", FontWeight::Bold}}));
    });
    type.Attribute("Foreground", [](TextBlock& e, const AttributeValue& v) { e.Foreground(v.AsColor()); });
    type.Attribute("TextWrapping", [](TextBlock& e, const AttributeValue& v) {
        // WrapWholeWords is accepted as a synonym of Wrap, so a word too long for a line is still
        // broken.
        e.TextWrapping(v.AsEnum<platform::xaml::TextWrapping>({{"NoWrap", TextWrapping::NoWrap},
                                                               {"Wrap", TextWrapping::Wrap},
                                                               {"WrapWholeWords", TextWrapping::Wrap}}));
    });
    type.Attribute("TextTrimming", [](TextBlock& e, const AttributeValue& v) {
        e.TextTrimming(
            v.AsEnum<platform::xaml::TextTrimming>({{"None", TextTrimming::None},
                                                    {"CharacterEllipsis", TextTrimming::CharacterEllipsis},
                                                    {"WordEllipsis", TextTrimming::WordEllipsis}}));
    });
    type.Attribute("TextAlignment", [](TextBlock& e, const AttributeValue& v) {
        e.TextAlignment(v.AsEnum<platform::xaml::TextAlignment>({{"Left", TextAlignment::Left},
                                                                 {"Center", TextAlignment::Center},
                                                                 {"Right", TextAlignment::Right}}));
    });
    type.Attribute("MaxLines", [](TextBlock& e, const AttributeValue& v) {
        auto lines = v.AsInt();
        // Markup reports a negative count as an error, where the setter would quietly take it as
        // no limit.
        if (lines < 0) {
            throw std::invalid_argument("must not be negative");
        }
        e.MaxLines(lines);
    });
});

} // namespace

} // namespace platform::xaml
