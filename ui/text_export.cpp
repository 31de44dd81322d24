// SPDX-License-Identifier: MIT
#include "ui/text_export.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "fileio/file_io.h"
#include "ui/user_dialogs.h"

namespace pelka {

// The window owns the button; the lambda keeps the callback and calls it at each click, so the
// clipboard gets the text as it is at that moment.
QPushButton* copyButton(QWidget& window, std::function<QString()> text) {
    auto* button = new QPushButton(QStringLiteral("コピー(&C)"), &window);
    button->setObjectName(QStringLiteral("copyText"));
    // Not auto-default, so Enter in a dialog does not copy just because the button has focus.
    button->setAutoDefault(false);
    button->setToolTip(QStringLiteral("表示している内容をクリップボードにコピーします"));
    QObject::connect(button, &QPushButton::clicked, &window,
                     [text = std::move(text)] { QApplication::clipboard()->setText(text()); });
    return button;
}

QByteArray textFileBytes(const QString& text) {
    QString lines = text;
    // CR LF is first made LF so it is not doubled: "a\r\nb\nc" becomes "a\nb\nc", then
    // "a\r\nb\r\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QByteArray("\xEF\xBB\xBF") + lines.toUtf8();
}

QPushButton* saveTextButton(QWidget& window, UserDialogs& dialogs, std::function<QString()> text,
                            const QString& proposedName) {
    auto* button = new QPushButton(QStringLiteral("テキストファイルに保存(&T)..."), &window);
    button->setObjectName(QStringLiteral("saveText"));
    button->setAutoDefault(false);
    button->setToolTip(QStringLiteral("表示している内容をテキストファイルに保存します"));
    QWidget* parent = &window;
    // `dialogs` is captured by reference and must outlive the window; the connection ends with the
    // window.
    QObject::connect(button, &QPushButton::clicked, &window, [parent, &dialogs, text = std::move(text), proposedName] {
        const FileChoice choice{QStringLiteral("テキストファイル (*.txt)|*.txt|すべてのファイル (*.*)|*.*||"),
                                QStringLiteral("txt"),
                                proposedName,
                                {}};
        const std::optional<QString> path = dialogs.chooseFileToSave(parent, choice);
        // A cancelled chooser writes nothing and says nothing.
        if (!path) return;
        // The text is read only after a path has been chosen.
        const QByteArray bytes = textFileBytes(text());
        const fileio::WriteResult written = fileio::writeFileAtomically(
            fileio::toPath(path->toStdU16String()), std::string_view(bytes.constData(), bytes.size()));
        if (written.ok()) return;
        // The failure names the chosen path and the writer's own message on two lines.
        dialogs.message(parent, QStringLiteral("pelka_book"),
                        QStringLiteral("テキストファイルを保存できませんでした。\n%1\n%2")
                            .arg(*path, QString::fromStdString(written.message)),
                        MessageIcon::error);
    });
    return button;
}

}  // namespace pelka
