// SPDX-License-Identifier: MIT
#pragma once
// The user manual, built into the program: F1 and a 「ヘルプ」 button in each
// window open it at that window's section, in a viewer of the program's own
// (no browser, no network).

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;
class QTextBrowser;

namespace pelka {

// One section of the manual per window.
enum class HelpSection { mainWindow, settingsEditor, census, problems, reportViewer, about };

inline constexpr HelpSection kHelpSections[] = {HelpSection::mainWindow,   HelpSection::settingsEditor,
                                                HelpSection::census,       HelpSection::problems,
                                                HelpSection::reportViewer, HelpSection::about};

// The anchor of the section in the manual: "main-window", "settings-editor", ...
QString helpAnchor(HelpSection section);

// The manual as the program holds it (HTML), and where it is.
inline constexpr const char* kManualResource = ":/docs/manual/manual.html";
QString manualText();

// Gives `window` the F1 key and returns a 「ヘルプ(&H)」 button (not yet placed)
// that both open the manual at `section`.
QPushButton* addHelp(QWidget& window, HelpSection section);

// What opening the manual does; empty: the built-in viewer. Tests set their own.
using HelpOpener = std::function<void(QWidget* parent, const QString& anchor)>;
void setHelpOpener(HelpOpener opener);
void openHelp(QWidget* parent, HelpSection section);

// The manual's viewer, opened at one anchor.
class CHelpDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHelpDlg(const QString& anchor, QWidget* parent = nullptr);
    QTextBrowser& browser() { return *browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace pelka
