# SPDX-License-Identifier: MIT
# Sourced by scripts/build-trained.sh and scripts/windows/cross-build.sh: the
# training runs of a profile-guided build, in one place for both systems.
# A run goes through `RUN ARGUMENT...`, which runs the command line with an
# empty settings folder and hides what it prints, and every path through
# `PATH FILE`, which prints it as the command line reaches it.

# The number of cases and the survey year of the training data, which
# bench/make_cases writes; not the benchmarks' files, which are of 2024.
training_cases=50000
training_year=2025
training_hospital=(--hospital-type 1 --location 4 --beds 612 --operations 5840 --stopped-cases 3
  --specialists 9 --full-time 14 --part-time 4 --rotators 6)

# make_training_cases MAKER FOLDER PROFILE_DIR: the training cases in
# FOLDER/train.sjis.csv, made by bench/make_cases at MAKER; then the profile
# is emptied, so that only the command line's runs make it, not the maker's.
make_training_cases() {
  "$1" "$training_cases" "$2/train" "$training_year" >/dev/null
  rm -f "$2/train.utf16.csv"
  rm -rf "$3"
}

# training_made_a_profile OUT_FOLDER PROFILE_DIR: whether the training runs
# wrote the report of the training cases and a profile.
training_made_a_profile() {
  [ -s "$1/counted.txt" ] && [ -n "$(ls -A "$2" 2>/dev/null)" ]
}

# report_of_cases RUN PATH CASES_FILE REPORT: the report of the training
# cases, read as a single file.
report_of_cases() {
  local run=$1 path=$2
  "$run" --year "$training_year" --single-file --patient-file "$("$path" "$3")" "${training_hospital[@]}" \
    --out "$("$path" "$4")"
}

# train_on RUN PATH CASES_FILE OUT_FOLDER: the training runs: the training
# cases' report (OUT_FOLDER/counted.txt) and census, then the bundled
# examples with their separate incident file and with faults (the last ends
# without a report).
train_on() {
  local run=$1 path=$2 cases=$3 out=$4
  report_of_cases "$run" "$path" "$cases" "$out/counted.txt"
  "$run" --census --year "$training_year" --single-file --patient-file "$("$path" "$cases")"
  "$run" --year 2025 --patient-file "$("$path" examples/cases_2025.csv)" \
    --incident-file "$("$path" examples/incidents_2025.csv)" "${training_hospital[@]}" \
    --out "$("$path" "$out/separate.txt")"
  "$run" --year 2025 --single-file --patient-file "$("$path" examples/cases_with_faults_2025.csv)" \
    "${training_hospital[@]}" --out "$("$path" "$out/faults.txt")" || true
}

# trained_writes_the_same RUN PATH CASES_FILE OUT_FOLDER: whether the trained
# command line writes the same report of the training cases as the counting
# one did.
trained_writes_the_same() {
  report_of_cases "$1" "$2" "$3" "$4/trained.txt"
  cmp -s "$4/counted.txt" "$4/trained.txt"
}
