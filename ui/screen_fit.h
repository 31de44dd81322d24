// SPDX-License-Identifier: MIT
#pragma once
// Windows that fit the screen they open on, a laptop at 100 % or an office
// screen at 200 % alike: the body of a window scrolls when the screen is too
// small for it, while the rows kept outside it (the closing buttons) always
// show; and a window opens no larger than the screen's free area.

#include <QSize>

class QLayout;
class QScrollArea;
class QWidget;

namespace pelka {

// `body` laid out in a widget inside a scroll area of `window`, for the
// caller to put into the window's layout.
QScrollArea* scrollingBody(QWidget& window, QLayout* body);

// Resizes `window` to `wanted`, but at most to the free area of its screen
// less its frame.
void openWithinScreen(QWidget& window, QSize wanted);

}  // namespace pelka
