// SPDX-License-Identifier: MIT
#include "ui/question_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace pelka {

// Builds the whole dialog here; answeredYes reads the result after exec, and the two button
// connections below set that result.
CQuestionDlg::CQuestionDlg(const QString& caption, const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("questionText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label sits in a scroll area, so a long text scrolls while the button row under it stays
    // in view.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("questionScroll"));
    scroll->setWidget(label);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* yes = buttons->addButton(QStringLiteral("はい"), QDialogButtonBox::YesRole);
    QPushButton* no = buttons->addButton(QStringLiteral("いいえ"), QDialogButtonBox::NoRole);
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    yes->setAutoDefault(false);
    // Enter answers no: 「いいえ」 is the default, and 「はい」 cannot become the auto default when it gets
    // the focus.
    no->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);

    // As tall as the text, but at most two thirds of the screen: the rest scrolls.
    const QScreen* screen = parent != nullptr ? parent->screen() : this->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Example: an available width of 1920 caps the dialog at 1280; a label hinting 300 gives
    // max(420, 340), so the dialog is 420 wide.
    const int width = std::min(available.width() * 2 / 3, std::max(420, label->sizeHint().width() + 40));
    label->setMinimumWidth(0);
    const int textHeight = label->heightForWidth(width - 40);
    // Example: an available height of 1080 allows at most 720; a text of 200 plus a 30 high button
    // row plus 48 gives 278.
    const int height = std::min(available.height() * 2 / 3, textHeight + buttons->sizeHint().height() + 48);
    resize(width, height);
}

}  // namespace pelka
