# SPDX-License-Identifier: MIT
# Sourced by scripts/add-license-headers.sh and scripts/check-license-headers.sh:
# which tracked files are source files and how each one's comment begins.

license_line_text='SPDX-License-Identifier: MIT'

# comment_of FILE: prints the comment mark of FILE's language, or nothing
# when FILE is no source file (documents, data, examples, texts users read).
comment_of() {
  case "$1" in
    examples/* | docs/* | */testdata/* | fuzz/seeds/* | fuzz/corpus/*) return 0 ;;
  esac
  case "$1" in
    *.cpp | *.cc | *.c | *.h | *.hpp | *.rc.in) printf '//' ;;
    *.cmake | */CMakeLists.txt | CMakeLists.txt | *.sh | *.py | *.bash) printf '#' ;;
    *.nsi) printf ';' ;;
    *)
      # Scripts without an extension, such as .ci/run.
      if head -c 2 "$1" 2>/dev/null | grep -q '^#!'; then printf '#'; fi ;;
  esac
}

# has_license_line FILE: whether one of FILE's first three lines is the header.
has_license_line() {
  head -n 3 "$1" | grep -q "$license_line_text"
}

# source_files: every tracked source file, one a line.
source_files() {
  local f
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && [ ! -L "$f" ] && [ -n "$(comment_of "$f")" ] && printf '%s\n' "$f"
  done < <(git ls-files -z)
}
