#!/usr/bin/env python3
"""Writes the exports of a made-up hospital, 東雲市民病院 (no real patient,
no real hospital), as its own systems would: a case list of 34 columns in
its own order, headers and spellings, saved by a spreadsheet as CSV
(Shift-JIS, CR LF, quotes only where a cell needs them, line breaks inside a
cell as LF), and an incident list saved as 「Unicode テキスト」 (UTF-16 LE
with a byte-order mark, TAB-separated, CR LF).

It also writes the same year in the built-in spellings and column order
(expected/), which the program reads with its built-in settings: the report
of the hospital's own files, once set up, must be byte for byte that one.

    python3 make_hospital.py OUT_FOLDER

Running it again gives the same bytes.
"""

import csv
import io
import random
import sys
from pathlib import Path

YEAR = 2025

# The hospital's case columns, in its export's order. None: a column the
# survey does not use.
CASE_COLUMNS = [
    ("No.", None), ("患者ID", "number"), ("手術実施日", "date"), ("入室時刻", None),
    ("診療科", None), ("年齢区分", "age"), ("性別", "sex"), ("ASA-PS", "asa"),
    ("術式", None), ("部位(大)", "site1"), ("部位(小)", "site2"), ("体位", "position"),
    ("麻酔方法", "method"), ("既往・合併症1", "comp1"), ("既往・合併症2", "comp2"),
    ("既往・合併症3", "comp3"), ("RCC量", "crc"), ("RCC単位", "crcUnit"),
    ("FFP量", "ffp"), ("FFP単位", "ffpUnit"), ("PC量", "pc"), ("PC単位", "pcUnit"),
    ("自己血量", "auto"), ("自己血単位", "autoUnit"), ("アルブミン5%(mL)", "alb"),
    ("その他製剤", "otherName"), ("その他製剤量", "otherAmount"), ("その他製剤単位", "otherUnit"),
    ("輸血メモ", "remark"), ("麻酔時間(分)", None), ("手術時間(分)", None), ("出血量(mL)", None),
    ("担当麻酔科医", None), ("備考", None),
]

# Built-in spelling -> the hospital's spellings (a list: some codes are
# written two ways).
AGES = [("A: ～1カ月", ["新生児"]), ("B: ～12カ月", ["乳児"]), ("C: ～5歳", ["幼児"]),
        ("D: ～18歳", ["小児"]), ("E: ～65歳", ["成人"]), ("F: ～85歳", ["高齢者"]),
        ("G: 86歳～", ["超高齢者"])]
AGE_WEIGHTS = [1, 2, 4, 8, 45, 30, 10]
SEXES = [("M: 男性", ["男", "男性"]), ("F: 女性", ["女"])]
ASAS = [("1", ["Ⅰ"]), ("2", ["Ⅱ"]), ("3", ["Ⅲ"]), ("4", ["Ⅳ"]), ("1E", ["ⅠE"]), ("2E", ["ⅡE"]),
        ("3E", ["ⅢE"])]
ASA_WEIGHTS = [30, 40, 15, 2, 4, 6, 3]
# (group, item) in built-in spelling; the hospital's group and item words.
SITES = [
    (("a: 脳神経・脳血管", "2: 開頭"), ("脳外", "開頭")),
    (("b: 胸腔・縦隔", "3: 内視鏡手術"), ("胸部", "鏡視下")),
    (("c: 心臓・血管", "1: A-C Bypass (on pump)"), ("心臓血管", "CABG")),
    (("c: 心臓・血管", "9: 弁膜症"), ("心臓血管", "弁")),
    (("e: 上腹部内臓", "2: 内視鏡手術"), ("上腹部", "鏡視下")),
    (("e: 上腹部内臓", "1: 非内視鏡手術"), ("上腹部", "開腹")),
    (("f: 下腹部内臓", "1: 非内視鏡手術"), ("下腹部", "開腹")),
    (("f: 下腹部内臓", "3: 経尿道・膣的手術"), ("下腹部", "経尿道")),
    (("g: 帝王切開", "1: 全例"), ("帝王切開", "")),
    (("h: 頭頸部・咽喉部", "1: 全例"), ("頭頸部", "")),
    (("m: 脊椎", "2: 非内視鏡手術"), ("脊椎", "開放")),
    (("n: 股関節・四肢(含：末梢神経)", "2: 骨・関節"), ("四肢", "骨・関節")),
    (("x: その他", "1: 全例"), ("その他", "")),
]
POSITIONS = [("1: 仰臥位", "仰臥位"), ("2: 腹臥位", "腹臥位"), ("3: 側臥位", "側臥位"),
             ("4: 切石位", "砕石位"), ("5: 坐位", "座位")]
METHODS = [("A: 全身麻酔（吸入）", ["全身麻酔（吸入）"]), ("B: 全身麻酔（TIVA）", ["全身麻酔（TIVA）"]),
           ("C: 全身麻酔（吸入）＋硬・脊．伝麻", ["全身麻酔（吸入）＋硬膜外", "全身麻酔（吸入）＋神経ブロック"]),
           ("D: 全身麻酔（TIVA）＋硬・脊．伝麻", ["全身麻酔（TIVA）＋硬膜外"]),
           ("E: 脊髄くも膜下硬膜外併用麻酔(CSEA)", ["CSEA"]), ("G: 脊髄くも膜下麻酔", ["脊椎麻酔"]),
           ("H: 伝達麻酔", ["神経ブロック"])]
# A preoperative complication the survey has no row for is written as none.
COMPLICATIONS = [("2a: 心筋梗塞・冠虚血", "陳旧性心筋梗塞"), ("3a: 気管支喘息", "喘息"),
                 ("6c: 高度肥満", "高度肥満"), ("2d: 心不全", "心不全"), ("2x: その他", "高血圧"), ("6x: その他", "糖尿病")]
GRAMS, UNITS = "1:g(ml)", "2:単位"

# (case index, [incident values in built-in spelling], hospital's values)
INCIDENTS = [
    (6, ["A: 危機的偶発症", "a: 心停止", "2: 手術中", "N: no", "a: 後遺症無し", "B: 術中発症の病態が原因",
         "1: 全例", "c: 重症不整脈", "", "", "", "", "", "", "", "", "", "VF 2回, 除細動", "除細動で回復", ""],
     ["危機的", "心停止", "術中", "いいえ", "なし", "術中病態", "全例", "不整脈",
      "", "", "", "", "", "", "", "", "", "VF 2回, 除細動", "除細動で回復", ""]),
    (20, ["A: 危機的偶発症", "b: 高度低血圧", "2: 手術中", "Y: yes", "a: 後遺症無し", "A: 麻酔管理が原因",
          "1: ヒューマンファクター", "a: 主麻酔薬過量投与", "0: 関与無し", "1: わずかに関与", "0: 関与無し",
          "2: ある程度関与", "0: 関与無し", "1: わずかに関与", "0: 関与無し", "0: 関与無し", "0: 関与無し",
          "導入時", "", "プロポフォール"],
     ["危機的", "高度低血圧", "術中", "はい", "なし", "麻酔管理", "人的要因", "麻酔薬過量",
      "0", "1", "0", "2", "0", "1", "0", "0", "0", "導入時", "", "プロポフォール"]),
    # The patient of two operations (cases 33 and 71): the first takes it.
    (33, ["C: その他の神経系偶発症", "k: 腕神経叢", "3: 手術終了後", "Y: yes", "g: 末梢神経障害残存",
          "A: 麻酔管理が原因", "1: ヒューマンファクター", "u: 体位・機械的圧迫", "1: わずかに関与", "0: 関与無し",
          "0: 関与無し", "0: 関与無し", "0: 関与無し", "3: かなり関与", "0: 関与無し", "0: 関与無し", "0: 関与無し",
          "", "しびれ残存\n外来で経過観察", "側臥位 5時間"],
     ["末梢神経", "腕神経叢", "術後", "はい", "末梢神経障害", "麻酔管理", "人的要因", "体位・圧迫",
      "1", "0", "0", "0", "0", "3", "0", "0", "0", "", "しびれ残存\n外来で経過観察", "側臥位 5時間"]),
    (52, ["A: 危機的偶発症", "c: 高度低酸素血症", "1: 手術開始前", "N: no", "a: 後遺症無し",
          "C: 術前合併症が原因", "3: 呼吸器系", "a: 気管支喘息", "", "", "", "", "", "", "", "", "", "", "",
          "喘息発作"],
     ["危機的", "低酸素", "導入前", "いいえ", "なし", "術前合併症", "呼吸器", "喘息",
      "", "", "", "", "", "", "", "", "", "", "", "喘息発作"]),
]
TWICE = (33, 71)  # case indices of one patient's two operations

INCIDENT_COLUMNS = ["患者ID", "発生日", "分類", "詳細", "発生時期", "防止可能", "転帰", "原因(大)", "原因(中)",
                    "原因(小)", "要因:術前評価", "要因:知識", "要因:技術", "要因:判断", "要因:連携",
                    "要因:監視", "要因:過重労働", "要因:人手", "要因:その他", "コメント(分類)",
                    "コメント(転帰)", "コメント(原因)", "報告者"]

BUILT_IN_CASE_ITEMS = [
    "患者番号", "手術日", "年齢", "性別", "ＡＳＡＰＳ", "手術部位1", "手術部位2", "手術体位", "麻酔法",
    "術前合併症1", "術前合併症2", "術前合併症3", "ＣＲＣ", "単位（ＣＲＣ）", "ＷＢ", "単位（ＷＢ）",
    "ＦＦＰ", "単位(ＦＦＰ)", "ＰＣ", "単位（ＰＣ）", "自己血", "単位（自己血）", "5%アルブミン製剤",
    "その他の製剤（名称）", "その他の製剤（量）", "その他の製剤（単位）", "輸血備考",
]
BUILT_IN_INCIDENT_ITEMS = [
    "対応患者番号(単一ファイル時は無視）", "偶発症種類１", "偶発症種類２", "発症時期", "防止の可能性", "転帰",
    "主原因１", "主原因２", "主原因３", "術前評価不十分", "知識不足", "技術不足", "状況判断の遅れ",
    "コミュニケーション不足", "看視不十分", "過重労働", "マンパワー不足", "その他",
    "偶発症種類追記事項", "転帰の追記事項", "主原因・成因の追記事項",
]
REMARKS = {3: "RCC 4単位, FFP 4単位 追加", 9: 'ルート "A" 確保', 15: "術中回収血\n200mL",
           27: "追加なし"}
DEPARTMENTS = ["外科", "整形外科", "産婦人科", "泌尿器科", "脳神経外科", "心臓血管外科", "耳鼻咽喉科"]
DOCTORS = ["麻酔科A", "麻酔科B", "麻酔科C"]


def make_cases(rng, count):
    cases = []
    for i in range(count):
        number = 1200000 + i * 37 if i != TWICE[1] else None
        month = 1 + i * 12 // count
        day = rng.randint(1, 28)
        (site, own_site) = rng.choice(SITES)
        age = rng.choices(range(len(AGES)), AGE_WEIGHTS)[0]
        if site[0].startswith("g:"):
            age, sex = 4, 1
        else:
            sex = rng.randrange(2)
        asa = rng.choices(range(len(ASAS)), ASA_WEIGHTS)[0]
        position = 0 if site[0].startswith("g:") else rng.randrange(len(POSITIONS))
        method = rng.randrange(len(METHODS))
        complications = rng.sample(COMPLICATIONS, rng.choice([0, 0, 0, 1, 1, 2]))
        big = site[0].startswith(("c:", "a:"))
        crc = rng.choice([2, 4, 6]) if big else 0
        ffp = rng.choice([2, 4]) if big else 0
        pc = 10 if big and rng.random() < 0.3 else 0
        auto = rng.choice([0, 200, 400]) if site[0].startswith("n:") else 0
        alb = rng.choice([0, 250]) if big else 0
        other = ("フィブリノゲン", "3", "g") if i == 11 else ("", "", "")
        cases.append(dict(
            i=i, number=number, date=(YEAR, month, day), hour=8 + i % 9, age=age, sex=sex, asa=asa,
            site=site, own_site=own_site, position=position, method=method, complications=complications,
            crc=crc, ffp=ffp, pc=pc, auto=auto, alb=alb, other=other, remark=REMARKS.get(i, ""),
            department=rng.choice(DEPARTMENTS), doctor=rng.choice(DOCTORS),
            minutes=rng.randint(40, 420), bleeding=rng.choice([0, 10, 50, 120, 800])))
    cases[TWICE[1]]["number"] = cases[TWICE[0]]["number"]
    # Cases of the neighbouring years, as an export by date range holds them.
    for k, (y, m, d) in enumerate([(YEAR - 1, 12, 27), (YEAR - 1, 12, 30), (YEAR + 1, 1, 5)]):
        c = dict(cases[k])
        c.update(i=count + k, number=1300000 + k, date=(y, m, d), remark="")
        cases.append(c)
    return cases


def spelled(choices, index, i):
    words = choices[index][1]
    return words[i % len(words)]


def own_row(c):
    y, m, d = c["date"]
    comps = [own for _, own in c["complications"]] + ["なし" if not c["complications"] else ""]
    comps = (comps + ["", "", ""])[:3]
    unit = lambda amount: "単位" if amount else ""
    name, amount, ounit = c["other"]
    values = {
        "number": str(c["number"]), "date": f"{y:04d}-{m:02d}-{d:02d} {c['hour']:02d}:30",
        "age": spelled(AGES, c["age"], c["i"]), "sex": spelled(SEXES, c["sex"], c["i"] // 3),
        "asa": spelled(ASAS, c["asa"], 0), "site1": c["own_site"][0], "site2": c["own_site"][1],
        "position": POSITIONS[c["position"]][1], "method": spelled(METHODS, c["method"], c["i"] // 2),
        "comp1": comps[0], "comp2": comps[1], "comp3": comps[2],
        "crc": str(c["crc"]), "crcUnit": unit(c["crc"]), "ffp": str(c["ffp"]), "ffpUnit": unit(c["ffp"]),
        "pc": str(c["pc"]), "pcUnit": unit(c["pc"]), "auto": str(c["auto"]), "autoUnit": "mL",
        "alb": str(c["alb"]), "otherName": name, "otherAmount": amount, "otherUnit": ounit,
        "remark": c["remark"],
    }
    row = []
    for header, key in CASE_COLUMNS:
        if key is not None:
            row.append(values[key])
        elif header == "No.":
            row.append(str(c["i"] + 1))
        elif header == "入室時刻":
            row.append(f"{c['hour']:02d}:10")
        elif header == "診療科":
            row.append(c["department"])
        elif header == "術式":
            row.append("腹腔鏡下胆嚢摘出術, 術中胆道造影" if c["i"] % 10 == 4 else "")
        elif header in ("麻酔時間(分)", "手術時間(分)"):
            row.append(str(c["minutes"] + (30 if header.startswith("麻酔") else 0)))
        elif header == "出血量(mL)":
            row.append(str(c["bleeding"]) if c["bleeding"] else "")
        elif header == "担当麻酔科医":
            row.append(c["doctor"])
        else:
            row.append('要確認 "再手術"' if c["i"] == 40 else "")
    return row


def built_in_row(c):
    y, m, d = c["date"]
    comps = [code for code, _ in c["complications"] if code]
    comps = (comps + ["", "", ""])[:3]
    name, amount, ounit = c["other"]
    return [str(c["number"]), f"{y}/{m}/{d} {c['hour']}:30", AGES[c["age"]][0], SEXES[c["sex"]][0],
            ASAS[c["asa"]][0], c["site"][0], c["site"][1], POSITIONS[c["position"]][0], METHODS[c["method"]][0],
            *comps, str(c["crc"]), UNITS, "", UNITS, str(c["ffp"]), UNITS, str(c["pc"]), UNITS,
            str(c["auto"]), GRAMS, str(c["alb"]), name, amount, GRAMS if name else UNITS,
            c["remark"].replace("\n", " ")]


def plain_text(rows):
    """TAB-separated without any quoting: the built-in settings read a file
    whose first line holds TABs and no comma at TAB, and no field here
    begins with a quote mark."""
    for row in rows:
        assert all("\t" not in v and "\n" not in v and not v.startswith('"') for v in row)
    return "".join("\t".join(row) + "\r\n" for row in rows)


def csv_text(rows, delimiter):
    out = io.StringIO()
    csv.writer(out, delimiter=delimiter, lineterminator="\r\n").writerows(rows)
    return out.getvalue()


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    (out / "expected").mkdir(parents=True, exist_ok=True)
    rng = random.Random(20251218)
    cases = make_cases(rng, 96)

    own_cases = [[h for h, _ in CASE_COLUMNS]] + [own_row(c) for c in cases]
    (out / "手術台帳_2025.csv").write_bytes(csv_text(own_cases, ",").encode("cp932"))

    own_incidents = [INCIDENT_COLUMNS]
    builtin_incidents = [BUILT_IN_INCIDENT_ITEMS]
    for index, builtin, own in INCIDENTS:
        c = cases[index]
        y, m, d = c["date"]
        own_incidents.append([str(c["number"]), f"{y:04d}-{m:02d}-{d:02d}", *own[:17], *own[17:], "看護師A"])
        builtin_incidents.append([str(c["number"]), *[v.replace("\n", " ") for v in builtin]])
    text = csv_text(own_incidents, "\t")
    (out / "偶発症一覧_2025.txt").write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))

    (out / "expected" / "cases.txt").write_bytes(
        plain_text([BUILT_IN_CASE_ITEMS] + [built_in_row(c) for c in cases]).encode("cp932"))
    (out / "expected" / "incidents.txt").write_bytes(plain_text(builtin_incidents).encode("cp932"))


if __name__ == "__main__":
    main()
