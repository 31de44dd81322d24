#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes THIRD-PARTY-NOTICES: what the programs carry or were made from,
each with its copyright lines and licence text, taken from the installed
Debian packages' copyright files and /usr/share/common-licenses (never from
the network). Run it again when Qt, ICU or the compilers change version:

    python3 scripts/make-third-party-notices.py > THIRD-PARTY-NOTICES
"""
import pathlib
import re
import sys
import textwrap

DOC = pathlib.Path("/usr/share/doc")
COMMON = pathlib.Path("/usr/share/common-licenses")


def paragraphs(path):
    """The paragraphs of a machine-readable copyright file, as field dicts."""
    result = []
    for block in re.split(r"\n\s*\n", path.read_text(encoding="utf-8")):
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        if fields:
            result.append(fields)
    return result


def unfold(text):
    """A field's continuation lines as plain text ("." is an empty line)."""
    lines = []
    for line in text.splitlines():
        line = line[1:] if line[:1] == " " else line
        lines.append("" if line.strip() == "." else line)
    return "\n".join(lines).strip("\n")


def licence_text(path, name):
    """The text of the stand-alone licence paragraph `name` of a copyright file."""
    for p in paragraphs(path):
        if "Files" not in p and p.get("License", "").split("\n")[0].strip() == name:
            return unfold(p["License"].split("\n", 1)[1])
    raise SystemExit(f"{path}: no licence text {name}")


def files_paragraph(path, files):
    for p in paragraphs(path):
        if p.get("Files", "").split()[:1] == [files]:
            return p
    raise SystemExit(f"{path}: no paragraph for {files}")


def copyright_lines(p):
    return "\n".join("  " + line.strip() for line in p["Copyright"].splitlines() if line.strip())


def between(text, start, end):
    a = text.index(start)
    b = text.index(end, a)
    return text[a:b].rstrip()


RULE = "=" * 78
out = []


def section(title, body):
    out.append(f"{RULE}\n{title}\n{RULE}\n\n{body.strip()}\n")


qt = DOC / "libqt6core6/copyright"
mingw = DOC / "mingw-w64-common/copyright"
gcc = (DOC / "gcc-12-base/copyright").read_text(encoding="utf-8")
icu = (pathlib.Path("/usr/share/icu/72.1/LICENSE")).read_text(encoding="utf-8")

out.append("""pelka_book: the software it carries and the licences of it

このプログラムには、次のソフトウェアが含まれています（Windows 版のプログラム
には Qt とその部品、実行時ライブラリーがまとめて組み込まれています）。
それぞれの著作権表示とライセンスの原文（英語）を以下に示します。

pelka_book itself is under the MIT licence (the file LICENSE). Its programs
carry, or were made from, the software listed below.

- The Windows programs (pelka_book.exe, pelka_book_cli.exe) are linked
  statically: they contain Qt 6.4.2 (qtbase) with the third-party code that
  Qt's libraries hold, the runtime libraries of GCC (libstdc++, libgcc) and
  the MinGW-w64 runtime (with winpthreads).
- The Debian package's programs use the Qt and GCC libraries installed on the
  system (packages libqt6widgets6 and others, libstdc++6, libgcc-s1); they
  carry none of them.
- Both contain the CP932 conversion tables, which are generated at build time
  from the character mapping data of ICU (International Components for
  Unicode), and Qt's Japanese texts (qtbase_ja.qm), part of Qt.
""")

section("Qt 6.4.2 (qtbase)", f"""Copyright:
{copyright_lines(files_paragraph(qt, "*"))}

Qt is used under the GNU Lesser General Public License version 3 (its full
text and that of the GNU General Public License version 3, to which it
refers, are at the end of this file).

Relinking the Windows programs against another Qt: the Windows programs
contain Qt linked statically. Everything needed to rebuild them and to relink
them against a modified or other version of Qt is in pelka_book's source
repository: the programs' sources, the build scripts, the exact configure
line of the Qt that was used (scripts/windows/build-qt.sh, from Debian's
qt6-base source package 6.4.2+dfsg-10) and the commands. They are described
in docs/DEVELOPERS.md, section "Rebuilding and relinking against another Qt". The
source code of Qt itself is that of Debian's qt6-base source package.""")

qt_parts = [
    ("FreeType (inside Qt's libraries, Windows programs)", "src/3rdparty/freetype/*", "FTL"),
    ("HarfBuzz (inside Qt's libraries, Windows programs)", "src/3rdparty/harfbuzz-ng/*", "Harfbuzz"),
    ("libjpeg-turbo (inside Qt's libraries, Windows programs)", "src/3rdparty/libjpeg/src/*",
     ["libjpeg", "BSD-3-clause", "Zlib"]),
    ("libpng (inside Qt's libraries, Windows programs)", "src/3rdparty/libpng/*.c", "libpng"),
    ("PCRE2 (inside Qt's libraries, Windows programs)", "src/3rdparty/pcre2/src/*", "BSD-3-clause"),
    ("PCRE2's sljit (inside Qt's libraries, Windows programs)", "src/3rdparty/pcre2/src/sljit/*", "BSD-2-clause"),
    ("zlib (inside Qt's libraries, Windows programs)", "src/3rdparty/freetype/src/gzip/*", "Zlib"),
    ("double-conversion (inside Qt's libraries, Windows programs)", "src/3rdparty/double-conversion/*",
     "BSD-3-clause"),
    ("Easing equations (inside Qt's libraries, Windows programs)", "src/3rdparty/easing/*", "BSD-3-clause"),
    ("MD4C (inside Qt's libraries, Windows programs)", "src/3rdparty/md4c/*", "Expat"),
    ("RFC 6234 SHA code (inside Qt's libraries, Windows programs)", "src/3rdparty/rfc6234/*", "BSD-3-clause"),
]
for title, files, names in qt_parts:
    p = files_paragraph(qt, files)
    names = names if isinstance(names, list) else [names]
    texts = "\n\n".join(licence_text(qt, n) for n in names)
    note = "Used under the FreeType Project License (FTL).\n\n" if names == ["FTL"] else ""
    section(title, f"Copyright:\n{copyright_lines(p)}\n\n{note}{texts}")

p = files_paragraph(qt, "src/3rdparty/sha3/*")
section("SHA-3 reference code (inside Qt's libraries, Windows programs)",
        f"Copyright:\n{copyright_lines(p)}\n\nDedicated to the public domain under CC0 1.0:\n\n"
        + (COMMON / "CC0-1.0").read_text(encoding="utf-8"))

section("MD4 and MD5 code (inside Qt's libraries, Windows programs)",
        "Placed in the public domain by their authors.")

section("ICU character mapping data (the CP932 tables, all programs)",
        textwrap.fill("The CP932 conversion tables are generated at build time "
                      "(text/make_cp932_tables.cpp) from the character mapping data of the "
                      "installed ICU 72.1.", 78) + "\n\n" + between(icu, "UNICODE, INC. LICENSE AGREEMENT", "----------"))

section("GCC runtime libraries: libstdc++ and libgcc (linked into the Windows programs)",
        "Copyright (C) Free Software Foundation, Inc.\n\n"
        + textwrap.fill("These libraries are under the GNU General Public License version 3 "
                        "(its full text is at the end of this file) with the GCC Runtime "
                        "Library Exception, version 3.1, which allows programs compiled with "
                        "GCC to be conveyed under terms of their own choice:", 78) + "\n\n"
        + between(gcc, "GCC RUNTIME LIBRARY EXCEPTION", "libquadmath/"))

p = files_paragraph(mingw, "*")
section("MinGW-w64 runtime (linked into the Windows programs)",
        f"Copyright:\n{copyright_lines(p)}\n\n{unfold(p['License'].split(chr(10), 1)[1])}\n\n"
        "Parts of the runtime (mingw-w64-crt/crt and others) are in the public domain.")

p = files_paragraph(mingw, "mingw-w64-libraries/winpthreads/*")
lockless = files_paragraph(mingw, "mingw-w64-libraries/winpthreads/include/pthread.h")
section("winpthreads, part of MinGW-w64 (linked into the Windows programs)",
        f"Copyright:\n{copyright_lines(p)}\n\n{licence_text(mingw, 'expat')}\n\n"
        f"pthread.h and pthread_compat.h:\n{copyright_lines(lockless)}\n\n"
        f"{unfold(lockless['License'].split(chr(10), 1)[1])}")

section("GNU Lesser General Public License, version 3", (COMMON / "LGPL-3").read_text(encoding="utf-8"))
section("GNU General Public License, version 3", (COMMON / "GPL-3").read_text(encoding="utf-8"))

sys.stdout.write("\n".join(out))
