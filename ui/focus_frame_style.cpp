// SPDX-License-Identifier: MIT
#include "ui/focus_frame_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace pelka {
namespace {

// Pen width in pixels. drawFrame insets the rectangle by half of it so the whole stroke falls
// inside the control's rect.
constexpr int kFrameWidth = 2;

// For a 100×30 rect the path runs from (1,1) to (99,29), so the 2-pixel pen covers exactly the
// outermost two pixels on each side. save/restore hand the caller back its own pen and brush.
void drawFrame(const QStyleOption& option, QPainter& painter) {
    painter.save();
    QPen pen(option.palette.color(QPalette::Active, QPalette::Highlight), kFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(option.rect).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0, -kFrameWidth / 2.0));
    painter.restore();
}

bool focused(const QStyleOption* option) { return option != nullptr && (option->state & QStyle::State_HasFocus); }

}  // namespace

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    // The base style's focus rectangle is replaced outright, not drawn under this one.
    if (element == PE_FrameFocusRect && option != nullptr) {
        drawFrame(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Text fields and push buttons are drawn by the base style first, so the frame lies on top of
    // their own look.
    if (element == PE_FrameLineEdit && focused(option)) drawFrame(*option, *painter);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && focused(option)) drawFrame(*option, *painter);
}

void installFocusFrame() {
    // A second call finds the proxy already installed and stops, so proxies never stack. The new
    // proxy is built from the present style's name, so the same kind of base style draws beneath
    // it.
    if (dynamic_cast<FocusFrameStyle*>(QApplication::style()) != nullptr) return;
    QApplication::setStyle(new FocusFrameStyle(QApplication::style()->name()));
}

}  // namespace pelka
