#!/usr/bin/env python3
"""Writes the synthetic sample data files of this folder.

Every case is made up: patient numbers, dates and remarks come from a fixed
pseudo-random sequence, so running the script again gives the same bytes.
The values are spelled as the default settings expect them (the code-table
labels without their leading indentation), so the files work with the
built-in defaults.
"""

import random
from pathlib import Path

HERE = Path(__file__).resolve().parent
YEAR = 2025

PATIENT_ITEMS = [
    "患者番号", "手術日", "年齢", "性別", "ＡＳＡＰＳ", "手術部位1", "手術部位2", "手術体位", "麻酔法",
    "術前合併症1", "術前合併症2", "術前合併症3", "ＣＲＣ", "単位（ＣＲＣ）", "ＷＢ", "単位（ＷＢ）",
    "ＦＦＰ", "単位(ＦＦＰ)", "ＰＣ", "単位（ＰＣ）", "自己血", "単位（自己血）", "5%アルブミン製剤",
    "その他の製剤（名称）", "その他の製剤（量）", "その他の製剤（単位）", "輸血備考",
]
INCIDENT_ITEMS = [
    "対応患者番号(単一ファイル時は無視）", "偶発症種類１", "偶発症種類２", "発症時期", "防止の可能性", "転帰",
    "主原因１", "主原因２", "主原因３", "術前評価不十分", "知識不足", "技術不足", "状況判断の遅れ",
    "コミュニケーション不足", "看視不十分", "過重労働", "マンパワー不足", "その他",
    "偶発症種類追記事項", "転帰の追記事項", "主原因・成因の追記事項",
]

AGES = ["A: ～1カ月", "B: ～12カ月", "C: ～5歳", "D: ～18歳", "E: ～65歳", "F: ～85歳", "G: 86歳～"]
AGE_WEIGHTS = [1, 2, 4, 8, 45, 30, 10]
SEXES = ["M: 男性", "F: 女性"]
ASA = ["1", "2", "3", "4", "5", "1E", "2E", "3E"]
ASA_WEIGHTS = [30, 40, 15, 3, 1, 4, 5, 2]
SITES = [  # (group, item)
    ("a: 脳神経・脳血管", "2: 開頭"),
    ("b: 胸腔・縦隔", "3: 内視鏡手術"),
    ("c: 心臓・血管", "1: A-C Bypass (on pump)"),
    ("c: 心臓・血管", "9: 弁膜症"),
    ("e: 上腹部内臓", "2: 内視鏡手術"),
    ("f: 下腹部内臓", "1: 非内視鏡手術"),
    ("g: 帝王切開", "1: 全例"),
    ("h: 頭頸部・咽喉部", "1: 全例"),
    ("m: 脊椎", "2: 非内視鏡手術"),
    ("n: 股関節・四肢(含：末梢神経)", "2: 骨・関節"),
    ("x: その他", "1: 全例"),
]
POSITIONS = ["1: 仰臥位", "2: 腹臥位", "3: 側臥位", "4: 切石位", "5: 坐位"]
METHODS = ["A: 全身麻酔（吸入）", "B: 全身麻酔（TIVA）", "C: 全身麻酔（吸入）＋硬・脊．伝麻",
           "D: 全身麻酔（TIVA）＋硬・脊．伝麻", "E: 脊髄くも膜下硬膜外併用麻酔(CSEA)", "G: 脊髄くも膜下麻酔"]
COMPLICATIONS = ["2a: 心筋梗塞・冠虚血", "3a: 気管支喘息", "6c: 高度肥満", "2d: 心不全", "8y: 全例"]
GRAMS, UNITS = "1:g(ml)", "2:単位"

# The incidents, keyed by the case they happened in (index into the case list).
INCIDENTS = {
    4: ["A: 危機的偶発症", "a: 心停止", "2: 手術中", "N: no", "a: 後遺症無し",
        "B: 術中発症の病態が原因", "1: 全例", "c: 重症不整脈",
        "", "", "", "", "", "", "", "", "", "VF_2回", "除細動で回復", ""],
    17: ["A: 危機的偶発症", "b: 高度低血圧", "2: 手術中", "Y: yes", "a: 後遺症無し",
         "A: 麻酔管理が原因", "1: ヒューマンファクター", "a: 主麻酔薬過量投与",
         "0: 関与無し", "1: わずかに関与", "0: 関与無し", "2: ある程度関与", "0: 関与無し",
         "1: わずかに関与", "0: 関与無し", "0: 関与無し", "0: 関与無し", "導入時", "", "プロポフォール"],
    29: ["C: その他の神経系偶発症", "k: 腕神経叢", "3: 手術終了後", "Y: yes", "g: 末梢神経障害残存",
         "A: 麻酔管理が原因", "1: ヒューマンファクター", "u: 体位・機械的圧迫",
         "1: わずかに関与", "0: 関与無し", "0: 関与無し", "0: 関与無し", "0: 関与無し",
         "3: かなり関与", "0: 関与無し", "0: 関与無し", "0: 関与無し", "", "しびれ残存", "側臥位 5時間"],
    41: ["A: 危機的偶発症", "c: 高度低酸素血症", "1: 手術開始前", "N: no", "a: 後遺症無し",
         "C: 術前合併症が原因", "3: 呼吸器系", "a: 気管支喘息",
         "", "", "", "", "", "", "", "", "", "", "", "喘息発作"],
}


def make_cases(rng, count):
    cases = []
    for i in range(count):
        number = 25001 + i
        month = 1 + i * 12 // count
        day = rng.randint(1, 28)
        group, item = rng.choice(SITES)
        method = rng.choice(METHODS)
        big_surgery = group.startswith(("c:", "a:"))
        complications = rng.sample(COMPLICATIONS, rng.choice([0, 0, 0, 1, 1, 2]))
        complications += [""] * (3 - len(complications))
        crc = rng.choice([2, 4, 6]) if big_surgery else 0
        ffp = rng.choice([2, 4]) if big_surgery else 0
        abt = rng.choice([0, 400]) if group.startswith("n:") else 0
        other, other_amount = ("フィブリノゲン_製剤", "3") if i == 7 else ("", "")
        remark = "術中回収血 200ml" if i == 12 else ""
        cases.append([
            str(number), f"{YEAR}/{month:02d}/{day:02d}",
            rng.choices(AGES, AGE_WEIGHTS)[0], rng.choice(SEXES), rng.choices(ASA, ASA_WEIGHTS)[0],
            group, item, rng.choice(POSITIONS) if not group.startswith("g:") else "1: 仰臥位", method,
            *complications,
            str(crc), UNITS, "0", GRAMS, str(ffp), UNITS, "0", UNITS, str(abt), GRAMS, "0",
            other, other_amount, UNITS if other else GRAMS, remark,
        ])
    return cases


def write_cp932(name, rows):
    text = "\r\n".join(",".join(row) for row in rows) + "\r\n"
    (HERE / name).write_bytes(text.encode("cp932"))


def main():
    rng = random.Random(20250401)
    cases = make_cases(rng, 50)

    # Single file: the 20 incident columns follow the 27 case columns.
    header = PATIENT_ITEMS + INCIDENT_ITEMS[1:]
    rows = [header]
    for i, case in enumerate(cases):
        rows.append(case + INCIDENTS.get(i, [""] * 20))
    write_cp932("cases_with_incidents_2025.csv", rows)

    # The same cases without incident columns, and the incidents on their own.
    write_cp932("cases_2025.csv", [PATIENT_ITEMS] + cases)
    incident_rows = [INCIDENT_ITEMS]
    for i, incident in sorted(INCIDENTS.items()):
        incident_rows.append([cases[i][0]] + incident)
    write_cp932("incidents_2025.csv", incident_rows)

    # Typical faults. Listed by the run: a unit and a sex spelled differently
    # from the settings, an age written without its blank together with a
    # site item that is not under its group. Not listed, because they are no
    # case of the survey year: a row without a date, an impossible date, and
    # last year's case with an unknown ASA class.
    faulty = [list(c) for c in cases[:6]]
    faulty[0][13] = "ml"                  # CRC unit
    faulty[1][3] = "男"                   # sex
    faulty[3][2] = "E:～65歳"              # age class
    faulty[3][6] = "3: 経尿道・膣的手術"    # site item of another group
    faulty[2][1] = ""                     # no operation date
    faulty[5][1] = f"{YEAR}/13/01"        # impossible date
    faulty[4][1] = f"{YEAR - 1}/12/30"    # last year's case
    faulty[4][4] = "7"                    # with an unknown ASA class
    write_cp932("cases_with_faults_2025.csv", [PATIENT_ITEMS] + faulty)


if __name__ == "__main__":
    main()
