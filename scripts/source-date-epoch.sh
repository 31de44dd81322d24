# SPDX-License-Identifier: MIT
# Sourced by the packaging scripts: exports SOURCE_DATE_EPOCH, the one time
# that every artefact carries (archive members, installer files, manual
# pages, Qt's resources), so that two builds of one commit are the same
# bytes. Unless it is set already, it is the time of the commit checked out;
# a tree with uncommitted changes still takes the commit's time.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
  [ -n "$SOURCE_DATE_EPOCH" ] || { echo "No commit to take the time from: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
