// SPDX-License-Identifier: MIT
// The window's own wording of texts the core states for the command line too:
// mended where they read wrongly in a window, passed on unchanged otherwise.

#include <QListWidget>
#include <QtTest>

#include "report/hospital_counts.h"
#include "report/run_account.h"
#include "tests/ui/widget_lookup.h"
#include "ui/setting_dlg.h"
#include "ui/window_wording.h"

using namespace pelka;
using namespace pelka::test;

class WindowWordingTest : public QObject {
    Q_OBJECT

private slots:
    void runMessages_data();
    void runMessages();
    void tableNamesAreTheEditorsOwn();
    void theWarningShowsTheLinesItSpeaksOf();
    void overviewNamesTheTableAsTheEditorDoes();
};

// Each row pairs a message from the core with the text the window shows. Rows whose two columns
// are equal check that the message passes through unchanged.
void WindowWordingTest::runMessages_data() {
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cancelled save") << QStringLiteral("ファイルを出力せずに終了しました。")
                                    << QStringLiteral("報告ファイルは保存しませんでした。");
    // For these three counts the window replaces the core's message with its own request for a
    // number. The label is filled in at %1.
    for (const char16_t* label : {u"病床数", u"年間手術数", u"供給停止症例数"}) {
        QTest::newRow(QString::fromStdU16String(label).toUtf8().constData())
            << QString::fromStdU16String(faultyCountMessage(label))
            << QStringLiteral("「%1」に数を入力してください（数字と小数点1つまで。ない場合は 0）。")
                   .arg(QString::fromStdU16String(label));
    }
    // People are "いない": their message stays the core's.
    for (const char16_t* label : {u"常勤専門医", u"非常勤麻酔科医", u"ローテーター"}) {
        const QString message = QString::fromStdU16String(faultyCountMessage(label));
        QVERIFY(message.contains(QStringLiteral("いない場合は 0")));
        QTest::newRow(QString::fromStdU16String(label).toUtf8().constData()) << message << message;
    }
    // The five tallies that follow each fill %1 with the name of a setting. The gender tally has
    // no such setting name, so its message stays the core's.
    const QString tallyFault = QStringLiteral(
        "報告の集計中に予期しない問題が起きたため、報告ファイルを作成できませんでした（設定の「%1」）。\n"
        "「設定書き出し」で設定ファイルを書き出し、それを添えて担当者にお問い合わせください。");
    QTest::newRow("age tally") << QStringLiteral("年齢区分の計数で予期せぬエラーです") << tallyFault.arg("年齢区分");
    QTest::newRow("ASA tally") << QStringLiteral("ASAPSの計数で予期せぬエラーです")
                               << tallyFault.arg("ASAPS対応文字列");
    QTest::newRow("position tally") << QStringLiteral("手術体位の計数で予期せぬエラーです") << tallyFault.arg("体位");
    QTest::newRow("site tally") << QStringLiteral("手術部位の計数で予期せぬエラーです") << tallyFault.arg("手術部位");
    QTest::newRow("method tally") << QStringLiteral("麻酔法の計数で予期せぬエラーです") << tallyFault.arg("麻酔法");
    QTest::newRow("unknown tally") << QStringLiteral("性別の計数で予期せぬエラーです")
                                   << QStringLiteral("性別の計数で予期せぬエラーです");
    QTest::newRow("type or place not chosen")
        << QStringLiteral("病院基本情報に未入力項目があります")
        << QStringLiteral(
               "「病院情報設定」の「病院の種類」と「病院の所在地」を一覧から選んでください（「未選択」のままでは"
               "報告ファイルを作成できません）。");
    // Only the opening phrase is reworded; the path and the reason after each CRLF come through as
    // they were.
    QTest::newRow("case file unreadable")
        << QStringLiteral("患者データファイルを開くことができませんでした。\r\n/tmp/a.csv\r\nファイルがありません")
        << QStringLiteral("患者リストファイルを開くことができませんでした。\r\n/tmp/a.csv\r\nファイルがありません");
    QTest::newRow("incident file unreadable") << QStringLiteral("偶発症データファイルを開くことができませんでした。")
                                              << QStringLiteral("偶発症ファイルを開くことができませんでした。");
    QTest::newRow("any other") << QStringLiteral("ファイルが選ばれていません")
                               << QStringLiteral("ファイルが選ばれていません");
}

void WindowWordingTest::runMessages() {
    QFETCH(QString, core);
    QFETCH(QString, shown);
    // Runs once for each row of runMessages_data, converting the core text to UTF-16 first.
    QCOMPARE(runMessageShown(core.toStdU16String()), shown);
}

void WindowWordingTest::theWarningShowsTheLinesItSpeaksOf() {
    RunAccount account;
    account.year = 2025;
    account.separateIncidentFile = true;
    account.undatedLines = {{5, 3}, {7, 5}};
    for (std::uint64_t line = 2; line < 2 + kWarningLinesShown + 3; ++line)
        account.incidentsWithoutCase.push_back({line, 90 + static_cast<std::int32_t>(line)});
    account.incidentsOfOtherYears = {{40, 1}};  // no decision: not in the question
    // The incident file was read: every one of its incidents has a number and a code.
    account.incidentFile = {kWarningLinesShown + 5, kWarningLinesShown + 4, 0, 0, 0};
    account.incidentsRead = kWarningLinesShown + 4;
    const QString shown = warningShown(warningText(account), accountText(account));

    QStringList expected = {QStringLiteral("次のデータは報告に入りません。"),
                            QStringLiteral("・手術日を読めない行：2行"), QStringLiteral("    5行目　患者番号 3"),
                            QStringLiteral("    7行目　患者番号 5"),
                            QStringLiteral("・その患者番号の症例がない偶発症：%1件").arg(kWarningLinesShown + 3)};
    for (int k = 0; k < kWarningLinesShown; ++k)
        expected.append(QStringLiteral("    偶発症ファイル %1行目　患者番号 %2").arg(2 + k).arg(92 + k));
    expected.append(QStringLiteral("    ほか、読み込みの記録の 3 行"));
    // Splitting on newlines compares the result line by line, so an extra, missing or reordered
    // line fails at its place.
    QCOMPARE(shown.split(QLatin1Char('\n')), expected);

    // An account without the lines leaves the warning as the core gave it.
    QCOMPARE(warningShown(warningText(account), u"読み込みの記録\r\n"),
             QString::fromStdU16String(warningText(account)));
}

void WindowWordingTest::tableNamesAreTheEditorsOwn() {
    SurveySettings settings;
    CSettingDlg editor(settings, EditorOptions::of(settings));
    const auto& items = control<QListWidget>(editor, "items");
    // The editor's list holds two items before the code tables, so table k appears at row 2 + k
    // under the same name the messages use.
    QCOMPARE(items.count(), 2 + kCodeTableCount);
    for (int k = 0; k < kCodeTableCount; ++k)
        QCOMPARE(items.item(2 + k)->text(), tableNameShown(static_cast<CodeTableId>(k)));
    // Two names are pinned as literals, so a change to tableNameShown itself is caught and not
    // just mirrored by the editor.
    QCOMPARE(tableNameShown(CodeTableId::onsetTime), QStringLiteral("偶発症の発症時期"));
    QCOMPARE(tableNameShown(CodeTableId::contributionLevel), QStringLiteral("偶発症の小項目の選択肢"));
}

void WindowWordingTest::overviewNamesTheTableAsTheEditorDoes() {
    // A group that has a code table is named as the editor names that table. A group without one,
    // such as the date group, keeps the core's overview line.
    const ProblemGroup onset{u"発症時期", u"術中?", 3, CodeTableId::onsetTime};
    QCOMPARE(overviewLineShown(onset),
             QStringLiteral("発症時期「術中?」: 3行 — 設定の「偶発症の発症時期」のどの行の文字列とも一致しません"));
    const ProblemGroup date{u"手術日", u"2025/13/01", 1, std::nullopt};
    QCOMPARE(overviewLineShown(date), QString::fromStdU16String(overviewLine(date)));
}

QTEST_MAIN(WindowWordingTest)
#include "tst_window_wording.moc"
