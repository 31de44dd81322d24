// SPDX-License-Identifier: MIT
#pragma once
// A focus frame that can be seen: the control that has the keyboard focus
// (button, check box, text field, list) is outlined in the palette's
// highlight colour, two pixels wide, over whatever style draws the rest
// (Fusion on Linux, the Windows styles on Windows).

#include <QProxyStyle>

namespace pelka {

class FocusFrameStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Puts the style over the application's present one.
void installFocusFrame();

}  // namespace pelka
