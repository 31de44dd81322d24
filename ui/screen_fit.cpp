// SPDX-License-Identifier: MIT
#include "ui/screen_fit.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace pelka {
namespace {

// The title bar, the frame and the taskbar, which the free area of some
// desktops still includes.
const QSize kFrameAndTaskbar(16, 80);

}  // namespace

QScrollArea* scrollingBody(QWidget& window, QLayout* body) {
    auto* content = new QWidget;
    content->setLayout(body);
    body->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("body"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

void openWithinScreen(QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.resize(wanted);
        return;
    }
    const QSize free = screen->availableGeometry().size() - kFrameAndTaskbar;
    window.resize(wanted.boundedTo(free));
}

}  // namespace pelka
