// Read-only text. Long text wraps (TextWrapping) or is cut with an ellipsis (TextTrimming), up to MaxLines.
#pragma once

#include "platform/xaml/FrameworkElement.h"

#include <QColor>

#include <optional>
#include <string>

namespace platform::xaml {

// Holds the settings of a text element and the enums they are chosen from. The getters read the
// fields directly, without asking the widget, so they keep working after it is gone. Each setter
// stores its value and then brings the widget up to date through one shared private step.
enum class TextWrapping { NoWrap, Wrap };
enum class TextTrimming { None, CharacterEllipsis, WordEllipsis };
enum class FontWeight { Light, Normal, SemiBold, Bold };
enum class TextAlignment { Left, Center, Right };

class TextBlock : public FrameworkElement {
public:
    TextBlock();
    const std::string& Text() const { return _text; }
    void Text(std::string value);
    double FontSize() const { return _fontSize; }
    void FontSize(double value);
    platform::xaml::FontWeight FontWeight() const { return _fontWeight; }
    void FontWeight(platform::xaml::FontWeight value);
    std::optional<QColor> Foreground() const { return _foreground; }
    void Foreground(std::optional<QColor> value);
    platform::xaml::TextWrapping TextWrapping() const { return _wrapping; }
    void TextWrapping(platform::xaml::TextWrapping value);
    platform::xaml::TextTrimming TextTrimming() const { return _trimming; }
    void TextTrimming(platform::xaml::TextTrimming value);
    platform::xaml::TextAlignment TextAlignment() const { return _alignment; }
    void TextAlignment(platform::xaml::TextAlignment value);
    // 0: no limit.
    int MaxLines() const { return _maxLines; }
    void MaxLines(int value);
    // What the widget shows after trimming (for tests and tool tips).
    std::string DisplayedText() const;

private:
    // Copies all the fields below to the widget, so a new setting needs a field, a setter that
    // calls this, and a line in here.
    void Update();
    std::string _text;
    // In pixels, not points; the widget's font gets it rounded to a whole number.
    double _fontSize = 14;
    platform::xaml::FontWeight _fontWeight = platform::xaml::FontWeight::Normal;
    // Empty means the theme's text colour, looked up at each Update.
    std::optional<QColor> _foreground;
    platform::xaml::TextWrapping _wrapping = platform::xaml::TextWrapping::NoWrap;
    platform::xaml::TextTrimming _trimming = platform::xaml::TextTrimming::None;
    platform::xaml::TextAlignment _alignment = platform::xaml::TextAlignment::Left;
    int _maxLines = 0;
};

} // namespace platform::xaml
