#!/usr/bin/env python3
"""Walks the whole year's job as a user would, under Xvfb: from the first
start of the window program to a saved report of the made-up hospital's
exports (make_hospital.py), with mouse clicks and keys only.

    python3 docs/walkthrough/walk.py build/app/pelka_book OUT_FOLDER

OUT_FOLDER receives the screenshots of the milestones (and of any window
that was not expected), actions.log with one line per user action, and the
program's output. The hospital's files are written to
/home/kango/ドキュメント/麻酔科/ (made afresh), so that what the pictures
show is a user's folder; the program starts with an empty profile.

At the end the saved report is compared byte for byte with the report of
the same year written in the built-in spellings (expected/RID2026.txt).

Every step names the window it acts in and how: a click at a point given
relative to that window's top-left corner (found from screenshots), a key
combination, or a text typed into the field that has the focus. Only clicks,
keys and typed texts count as actions; waits and screenshots do not.
Adapting the walk to a changed window means changing the STEPS below.

    --until N   stop after step N and leave Xvfb and the program running
                (prints the display), to look at the window from there.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
USER_HOME = Path("/home/kango")
FOLDER = USER_HOME / "ドキュメント" / "麻酔科"
CASES = FOLDER / "手術台帳_2025.csv"
INCIDENTS = FOLDER / "偶発症一覧_2025.txt"
REPORT = FOLDER / "RID2026.txt"

MAIN = "pelka_book"
SETTINGS = "設定"
CENSUS = "データ確認"
REPORT_VIEW = "報告"
FILE_CHOOSER = "開く"
SAVE_CHOOSER = "名前を付けて保存"


# Step makers. Each returns a dict; "win" is the title of the window acted
# in (its top-left is the origin of "at"), "desc" the line of the log.
def click(win, at, desc, double=False):
    return dict(kind="click", win=win, at=at, desc=desc, double=double)


def key(combo, desc, win=None):
    return dict(kind="key", combo=combo, desc=desc, win=win)


def type_text(text, desc, win=None):
    return dict(kind="type", text=text, desc=desc, win=win)


def wait_for(title, desc=""):
    return dict(kind="wait", win=title, desc=desc or f"wait for 「{title}」")


def wait_gone(title):
    return dict(kind="gone", win=title, desc=f"wait until 「{title}」 closes")


def shot(name, win=None):
    return dict(kind="shot", name=name, win=win)


def field(win, at, text, label):
    """Click into a field and type: two actions."""
    return [click(win, at, f"click into 「{label}」"), type_text(text, f"type 「{text}」 into 「{label}」")]


# --- The main window (origin: its top-left corner) -------------------------
M_TYPE = (243, 50)
M_LOCATION = (213, 78)
M_COUNTS = [("病床数", 105, "420"), ("年間手術数", 133, "3150"), ("供給停止症例数", 161, "1"),
            ("常勤専門医", 189, "6"), ("常勤麻酔科医", 217, "9"), ("非常勤麻酔科医", 245, "3"),
            ("ローテーター", 273, "4")]
M_COUNT_X = 139
# Alt+P opens the first chooser. After a file chooser has closed, the
# access keys reach the window without their Alt under Xvfb with no window
# manager (the letter lands in the field last typed in), so from there on
# the buttons are clicked.
M_USE_INCIDENTS = (18, 367)
M_CHOOSE_INCIDENT = (373, 394)
M_MAKE_REPORT = (495, 21)
M_SETTINGS = (495, 95)
M_EXIT = (495, 468)   # where it is once the line 「報告ファイルを保存しました」 shows


def main_window_steps():
    steps = [wait_for(MAIN), shot("01-first-start", MAIN)]
    # The two lists open as pop-ups under the field; an entry is chosen by
    # the keyboard there (Down moves, Enter takes), as the pop-up's place
    # depends on the entry shown.
    steps += [click(MAIN, M_TYPE, "open 「病院の種類」"), shot("02-type-list"),
              key("Down Down Down", "move to 「３：公立、自治体病院」 (three Down presses)"),
              key("Return", "take it")]
    steps += [click(MAIN, M_LOCATION, "open 「病院の所在地」"),
              key("Down Down Down Down Down", "move to 「ｅ：東海・北陸」 (five Down presses)"),
              key("Return", "take it")]
    for label, y, value in M_COUNTS:
        steps += field(MAIN, (M_COUNT_X, y), value, label)
    steps += [shot("03-hospital", MAIN)]
    return steps


def file_chooser_steps(button, path, what):
    press = (key(f"alt+{button}", f"press 「変更」 of {what} (Alt+{button.upper()})", win=MAIN)
             if isinstance(button, str) else click(MAIN, button, f"press 「変更」 of {what}"))
    return [press, wait_for(FILE_CHOOSER),
            shot(f"chooser-{what.split()[-2]}"),
            type_text(str(path), f"type the path of {what} into 「ファイル名」"),
            key("Return", "press Enter to open it"), wait_gone(FILE_CHOOSER)]



def files_steps():
    steps = file_chooser_steps("p", CASES, "the case file")
    steps += [click(MAIN, M_USE_INCIDENTS, "tick 「偶発症ファイル」")]
    steps += file_chooser_steps(M_CHOOSE_INCIDENT, INCIDENTS, "the incident file")
    steps += [shot("04-files", MAIN)]
    return steps


# --- The settings editor (origin: its top-left corner) ---------------------
TOPICS = ["患者データ順", "偶発症データ順", "ASAPS対応文字列", "年齢区分", "性別", "手術部位", "体位", "麻酔法",
          "術前合併症", "血液製剤の単位", "偶発症分類", "偶発症、発症時期", "防止の可能性", "転帰", "原因",
          "偶発症、小項目の選択肢"]
S_TOPIC_X, S_TOPIC_Y, S_ROW = 50, 122, 14   # the list of settings topics
S_LIST_X, S_LIST_Y = 340, 122                # the list of entries (rows or columns)
S_LIST_VISIBLE = 32                          # entries shown at once
S_WHEEL_ROWS = 3                             # entries one notch of the wheel scrolls
S_FIELD = (444, 614)                         # the field under the list
S_DATA_CHECK = (836, 637)
S_OK = (1066, 665)
# The buttons beside the list, clicked: their access keys lose the Alt
# under Xvfb once a file chooser has been open (see the main window).
S_BUTTONS = {"u": ((637, 125), "▲"), "d": ((637, 153), "▼"), "i": ((637, 181), "空白の挿入")}


def catalogue():
    """The built-in rows of every code table, as the editor lists them."""
    import re
    source = (HERE.parent.parent / "settings" / "catalogue.cpp").read_text(encoding="utf-8")
    tables = {}
    for m in re.finditer(r"constexpr std::array<Label, \d+> (k\w+Labels) = \{(.*?)\n\};", source, re.S):
        tables[m.group(1)] = re.findall(r'u"((?:[^"\\]|\\.)*)"', m.group(2))
    return tables


class EntryList:
    """Where the editor's list of entries is scrolled, so that an entry far
    down is reached by turning the wheel and clicking it. The list keeps its
    scroll position when another topic is chosen, so a new topic starts by
    turning the wheel back to the top when the list was scrolled."""

    shown = None  # the list last shown

    def __init__(self, count):
        self.count, self.top = count, 0
        self.steps = []
        last = EntryList.shown
        if last is not None and last.top > 0:
            notches = -(-last.top // S_WHEEL_ROWS)
            self.steps.append(dict(kind="wheel", win=SETTINGS, at=(S_LIST_X, S_LIST_Y + 60), notches=-notches,
                                   desc=f"turn the wheel up {notches} notches: the list opens scrolled"))
        EntryList.shown = self

    def start(self):
        """The steps that bring a newly chosen topic's list to its top."""
        steps, self.steps = self.steps, []
        return steps

    def choose(self, index, what):
        steps = []
        if index < self.top:
            notches = -(-(self.top - index) // S_WHEEL_ROWS)
            steps.append(dict(kind="wheel", win=SETTINGS, at=(S_LIST_X, S_LIST_Y + 60), notches=-notches,
                              desc=f"turn the wheel up {notches} notches over the list"))
            self.top = max(0, self.top - notches * S_WHEEL_ROWS)
        elif index >= self.top + S_LIST_VISIBLE:
            notches = -(-(index - self.top - S_LIST_VISIBLE + 1) // S_WHEEL_ROWS)
            steps.append(dict(kind="wheel", win=SETTINGS, at=(S_LIST_X, S_LIST_Y + 60), notches=notches,
                              desc=f"turn the wheel down {notches} notches over the list"))
            self.top = min(self.top + notches * S_WHEEL_ROWS, max(0, self.count - S_LIST_VISIBLE))
        steps.append(click(SETTINGS, (S_LIST_X, S_LIST_Y + S_ROW * (index - self.top)), f"choose 「{what}」"))
        return steps


def topic(name):
    return click(SETTINGS, (S_TOPIC_X, S_TOPIC_Y + S_ROW * TOPICS.index(name)), f"choose 「{name}」")


def alt(letter, times, what):
    at, label = S_BUTTONS[letter]
    return [click(SETTINGS, at, what.replace(f"(Alt+{letter.upper()})", "(clicked)")) for _ in range(times)]


def column_order_steps():
    from make_hospital import BUILT_IN_CASE_ITEMS as items
    steps = [topic("患者データ順"), shot("05-case-columns-before", SETTINGS)]
    entries = EntryList(len(items))
    steps += entries.start()
    # The export: No., 患者ID, 手術実施日, 入室時刻, 診療科, 年齢区分 ... 術式 before 部位(大).
    steps += entries.choose(0, items[0]) + alt("i", 1, "「空白の挿入」 (Alt+I) for 「No.」")
    steps += entries.choose(3, "年齢") + alt("i", 2, "「空白の挿入」 (Alt+I) for 「入室時刻」/「診療科」")
    steps += entries.choose(8, "手術部位1") + alt("i", 1, "「空白の挿入」 (Alt+I) for 「術式」")
    entries.count = len(items) + 4
    # No whole-blood column: ＷＢ and 単位（ＷＢ） go past the export's last
    # column, after 輸血備考 and the five columns the survey does not use.
    steps += entries.choose(19, "単位（ＷＢ）") + alt("d", 11, "「▼」 (Alt+D) on 「単位（ＷＢ）」")
    entries.top = max(0, entries.count - S_LIST_VISIBLE)  # the list follows the moved entry
    steps += entries.choose(18, "ＷＢ") + alt("d", 11, "「▼」 (Alt+D) on 「ＷＢ」")
    steps += alt("i", 5, "「空白の挿入」 (Alt+I) before 「ＷＢ」")
    steps += [shot("06-case-columns-after", SETTINGS)]

    from make_hospital import BUILT_IN_INCIDENT_ITEMS as incident_items
    steps += [topic("偶発症データ順")]
    entries = EntryList(len(incident_items))
    steps += entries.start()
    steps += entries.choose(1, incident_items[1]) + alt("i", 1, "「空白の挿入」 (Alt+I) for 「発生日」")
    steps += [shot("07-incident-columns-after", SETTINGS)]
    return steps


def trimmed(label):
    return label.strip("\u3000")


def depth(label):
    return len(label) - len(label.lstrip("\u3000"))


def row_of(labels, path):
    """The index of the row named by path (its label and those of the groups
    above it, in built-in spelling)."""
    start, end = 0, len(labels)
    for level, name in enumerate(path):
        for i in range(start, end):
            if depth(labels[i]) == level and (trimmed(labels[i]) == name or
                                              (level < len(path) - 1 and trimmed(labels[i]).split(":")[0] == name)):
                start = i + 1
                end = next((j for j in range(start, len(labels)) if depth(labels[j]) <= level), len(labels))
                found = i
                break
        else:
            raise KeyError(f"no row {path}")
    return found


def spellings():
    """{topic: {row path: [the hospital's spellings]}}, from the generator's
    own tables of its spellings."""
    import make_hospital as h
    wanted = {}

    def add(topic_name, path, words):
        row = wanted.setdefault(topic_name, {}).setdefault(tuple(path), [])
        row += [w for w in words if w not in row]

    for label, words in h.ASAS:
        add("ASAPS対応文字列", [label], words)
    for label, words in h.AGES:
        add("年齢区分", [label], words)
    for label, words in h.SEXES:
        add("性別", [label], words)
    for (group, item), (own_group, own_item) in h.SITES:
        add("手術部位", [group], [own_group])
        add("手術部位", [group, item], [own_item])
    for label, word in h.POSITIONS:
        add("体位", [label], [word])
    for label, words in h.METHODS:
        add("麻酔法", [label], words)
    for code, word in h.COMPLICATIONS:
        number, rest = code.split(":", 1)
        add("術前合併症", [number[0], number[1:] + ":" + rest], [word])
    add("血液製剤の単位", [h.GRAMS], ["mL", "g"])
    add("血液製剤の単位", [h.UNITS], ["単位", ""])
    for _, builtin, own in h.INCIDENTS:
        add("偶発症分類", builtin[0:1], own[0:1])
        add("偶発症分類", builtin[0:2], own[1:2])
        add("偶発症、発症時期", builtin[2:3], own[2:3])
        add("防止の可能性", builtin[3:4], own[3:4])
        add("転帰", builtin[4:5], own[4:5])
        for level in range(1, 4):
            add("原因", builtin[5:5 + level], own[5 + level - 1:5 + level])
        for value, word in zip(builtin[8:17], own[8:17]):
            if value:
                add("偶発症、小項目の選択肢", [value], [word])
    return wanted


TABLE_OF_TOPIC = {"ASAPS対応文字列": "kAsaPsLabels", "年齢区分": "kAgeClassLabels", "性別": "kSexLabels",
                  "手術部位": "kSurgicalSiteLabels", "体位": "kPositionLabels", "麻酔法": "kAnaesthesiaMethodLabels",
                  "術前合併症": "kComplicationLabels", "血液製剤の単位": "kBloodUnitLabels",
                  "偶発症分類": "kIncidentCategoryLabels", "偶発症、発症時期": "kOnsetTimeLabels",
                  "防止の可能性": "kPreventabilityLabels", "転帰": "kOutcomeClassLabels", "原因": "kCauseLabels",
                  "偶発症、小項目の選択肢": "kContributionLevelLabels"}


def spelling_steps():
    tables = catalogue()
    steps = []
    for number, (name, rows) in enumerate(spellings().items()):
        labels = tables[TABLE_OF_TOPIC[name]]
        steps.append(topic(name))
        entries = EntryList(len(labels))
        steps += entries.start()
        for path, words in sorted(rows.items(), key=lambda item: row_of(labels, item[0])):
            index = row_of(labels, path)
            steps += entries.choose(index, trimmed(labels[index]))
            steps += [click(SETTINGS, S_FIELD, "click into the field under the list"),
                      key("ctrl+a", "select its text (Ctrl+A)", win=SETTINGS)]
            # One spelling a line: Enter in the field starts the next one.
            if not any(words):
                steps.append(key("BackSpace", "delete it: the empty mapping string", win=SETTINGS))
            for place, word in enumerate(words):
                if place:
                    steps.append(key("Return", "Enter: start the next spelling", win=SETTINGS))
                if word:
                    steps.append(type_text(word, f"type 「{word}」", win=SETTINGS))
        steps.append(shot(f"08-spellings-{number:02d}", SETTINGS))
    return steps


def settings_steps():
    return ([click(MAIN, M_SETTINGS, "press 「設定」"), wait_for(SETTINGS), shot("05-settings", SETTINGS)]
            + column_order_steps() + spelling_steps()
            + [click(SETTINGS, S_OK, "press 「OK」"), wait_gone(SETTINGS)])


R_OK = (515, 536)            # 「保存へ進む」 under the report (origin: the report window)
Q_GO_ON = (274, 130)         # 「このまま保存へ進む」 (origin: the question box)


def report_steps():
    return [click(MAIN, M_MAKE_REPORT, "press 「報告ファイル作成」"), wait_for(REPORT_VIEW),
            shot("09-report", REPORT_VIEW), click(REPORT_VIEW, R_OK, "press 「保存へ進む」 under the report"),
            # A question before the save tells of left-out lines, or (here) of an
            # incident filed under the earlier case of the same patient.
            dict(kind="if", win=QUESTION, seconds=4,
                 then=[shot("10-question", QUESTION),
                       click(QUESTION, Q_GO_ON, "press 「このまま保存へ進む」")]),
            wait_for(SAVE_CHOOSER), shot("11-save-chooser", SAVE_CHOOSER),
            type_text(str(REPORT), "type the report's path over the proposed name", win=SAVE_CHOOSER),
            key("Return", "press Enter to save"), wait_gone(SAVE_CHOOSER),
            shot("12-saved", MAIN),
            click(MAIN, M_EXIT, "press 「終了」"), dict(kind="exit")]


QUESTION = "(question)"  # a message box: titled like the main window
sys.path.insert(0, str(HERE))
STEPS = main_window_steps() + files_steps() + settings_steps() + report_steps()



# --- The machinery ----------------------------------------------------------
class Walk:
    def __init__(self, program, out):
        self.program = Path(program).resolve()
        self.out = Path(out).resolve()
        self.out.mkdir(parents=True, exist_ok=True)
        self.log = open(self.out / "actions.log", "w", encoding="utf-8")
        self.actions = 0
        self.display = None
        self.xvfb = None
        self.app = None
        self.profile = Path(tempfile.mkdtemp(prefix="walk-profile-"))
        self.known = set()
        self.main_id = None

    # X and the program
    def start_x(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1366x768x24",
                                      "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def env(self):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "HOME": str(USER_HOME),
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"):
            path = self.profile / name.lower()
            path.mkdir(mode=0o700, exist_ok=True)
            env[name] = str(path)
        return env

    def make_files(self, mend):
        if FOLDER.exists():
            shutil.rmtree(FOLDER)
        FOLDER.mkdir(parents=True)
        subprocess.run([sys.executable, str(HERE / "make_hospital.py"), str(FOLDER)], check=True)
        if mend:
            # What a user would do in the spreadsheet before the export: a
            # comma inside a quoted cell splits it here, so the procedure
            # names lose theirs.
            data = CASES.read_bytes()
            cell = "腹腔鏡下胆嚢摘出術, 術中胆道造影"
            mended = data.replace(f'"{cell}"'.encode("cp932"), cell.replace(", ", "・").encode("cp932"))
            CASES.write_bytes(mended)
            self.log.write(f"      (before the start: the case file mended by hand, "
                           f"{data.count(cell.encode('cp932'))} cells 「{cell}」 without their comma)\n")

    def start_app(self):
        self.app_out = open(self.out / "program-output.txt", "w")
        self.app = subprocess.Popen([str(self.program)], cwd=USER_HOME, env=self.env(),
                                    stdout=self.app_out, stderr=subprocess.STDOUT)

    def xdo(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env={"DISPLAY": self.display, "PATH": "/usr/bin:/bin",
                                                       "LC_ALL": "C.UTF-8"},
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    # Windows
    def windows(self):
        """Visible top-level windows: {id: title}."""
        ids = self.xdo("search", "--onlyvisible", "--name", ".", check=False).split()
        found = {}
        for wid in ids:
            title = self.xdo("getwindowname", wid, check=False).strip()
            if title and not title.startswith("Qt Selection Owner"):
                found[wid] = title
        return found

    def find(self, title, timeout=15.0, quiet=False):
        end = time.time() + timeout
        while time.time() < end:
            for wid, name in self.windows().items():
                if title == QUESTION and name == MAIN and self.main_id not in (None, wid):
                    return wid
                if name == title and title != QUESTION and (title != MAIN or self.main_id in (None, wid)):
                    if title == MAIN:
                        self.main_id = wid
                    return wid
            time.sleep(0.1)
        if quiet:
            return None
        self.screenshot(f"missing-{title}")
        raise RuntimeError(f"window 「{title}」 did not appear; open: {sorted(self.windows().values())}")

    def origin(self, title):
        wid = self.find(title)
        info = dict(line.split("=", 1) for line in self.xdo("getwindowgeometry", "--shell", wid).split())
        return int(info["X"]), int(info["Y"]), int(info["WIDTH"]), int(info["HEIGHT"])

    def screenshot(self, name, title=None):
        path = self.out / f"{name}.png"
        command = ["import", "-window", "root"]
        if title:
            x, y, w, h = self.origin(title)
            command += ["-crop", f"{w}x{h}+{x}+{y}"]
        subprocess.run(command + [str(path)], env={"DISPLAY": self.display, "PATH": "/usr/bin:/bin"},
                       check=True)

    def count(self, desc):
        self.actions += 1
        self.log.write(f"{self.actions:4d}  {desc}\n")
        self.log.flush()

    def settle(self):
        time.sleep(0.35)
        now = set(self.windows().values())
        expected = {MAIN, SETTINGS, CENSUS, REPORT_VIEW, FILE_CHOOSER, SAVE_CHOOSER} | self.expected_extra
        for title in now - self.known:
            if title not in expected and title != MAIN:
                self.screenshot(f"unexpected-{self.actions:03d}-{title}")
                self.log.write(f"      (a window opened: 「{title}」)\n")
        self.known = now

    expected_extra = set()

    # Steps
    def run_step(self, step):
        kind = step["kind"]
        if kind == "click":
            x, y, _, _ = self.origin(step["win"])
            ax, ay = step["at"]
            self.xdo("mousemove", str(x + ax), str(y + ay))
            self.xdo("click", "--repeat", "2" if step["double"] else "1", "1")
            self.count(step["desc"])
        elif kind == "wheel":
            x, y, _, _ = self.origin(step["win"])
            ax, ay = step["at"]
            self.xdo("mousemove", str(x + ax), str(y + ay))
            self.xdo("click", "--repeat", str(abs(step["notches"])), "--delay", "80",
                     "5" if step["notches"] > 0 else "4")
            self.count(step["desc"])
        elif kind == "key":
            if step["win"]:
                self.find(step["win"])
            self.xdo("key", "--delay", "60", *step["combo"].split())
            self.count(step["desc"])
        elif kind == "type":
            if step["win"]:
                self.find(step["win"])
            self.xdo("type", "--delay", "80", step["text"])
            self.count(step["desc"])
        elif kind == "wait":
            self.find(step["win"], timeout=step.get("timeout", 30))
        elif kind == "gone":
            end = time.time() + 30
            while step["win"] in self.windows().values():
                if time.time() > end:
                    raise RuntimeError(f"「{step['win']}」 stays open")
                time.sleep(0.1)
        elif kind == "if":
            if self.find(step["win"], timeout=step["seconds"], quiet=True):
                for inner in step["then"]:
                    self.run_step(inner)
        elif kind == "exit":
            self.app.wait(20)
        elif kind == "pause":
            time.sleep(step["seconds"])
        elif kind == "shot":
            time.sleep(0.3)
            self.screenshot(step["name"], step["win"])
        if kind in ("click", "key", "type", "wheel"):
            self.settle()

    def stop(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(5)
            except subprocess.TimeoutExpired:
                self.app.kill()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.profile, ignore_errors=True)



def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("out")
    parser.add_argument("--until", type=int, default=None)
    parser.add_argument("--mend-export", action="store_true",
                        help="take the commas out of the quoted procedure cells before the start")
    args = parser.parse_args()

    walk = Walk(args.program, args.out)
    walk.start_x()
    walk.make_files(args.mend_export)
    walk.start_app()
    steps = STEPS if args.until is None else STEPS[: args.until]
    try:
        for number, step in enumerate(steps, 1):
            walk.log.write(f"      [step {number}: {step['kind']} {step.get('desc', step.get('name', step.get('win', '')))}]\n")
            walk.run_step(step)
    except Exception as failure:
        walk.screenshot(f"failed-after-{walk.actions:03d}")
        print(f"stopped after {walk.actions} actions: {failure}")
        if args.until is None:
            walk.stop()
            return 2
    if args.until is not None:
        print(f"display {walk.display}; Xvfb {walk.xvfb.pid}, program {walk.app.pid}; {walk.actions} actions")
        return 0
    try:
        walk.app.wait(15)
    except subprocess.TimeoutExpired:
        pass
    walk.stop()
    expected = FOLDER / "expected" / "RID2026.txt"
    subprocess.run([str(walk.program.parent / "pelka_book_cli"), "--year", "2025",
                    "--patient-file", str(FOLDER / "expected" / "cases.txt"),
                    "--incident-file", str(FOLDER / "expected" / "incidents.txt"),
                    "--hospital-type", "3", "--location", "5", "--beds", "420", "--operations", "3150",
                    "--stopped-cases", "1", "--specialists", "6", "--full-time", "9", "--part-time", "3",
                    "--rotators", "4", "--out", str(expected)], check=True, capture_output=True)
    same = REPORT.exists() and filecmp.cmp(REPORT, expected, shallow=False)
    verdict = "the saved report is the expected one, byte for byte" if same else (
        "the saved report differs from the expected one" if REPORT.exists() else "no report was saved")
    print(f"{walk.actions} actions; {verdict}")
    walk.log.write(f"\n{walk.actions} actions; {verdict}\n")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
