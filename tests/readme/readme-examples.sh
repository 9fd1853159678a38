#!/usr/bin/env bash
# Runs the README's tool examples as a person would from the repository root,
# and checks that the README and examples.tsv name the same examples.
#
# An example is a code span of the README's Tools section that follows "(" or
# "for example " and starts with "build/tools/", "cd ", "xvfb-run " or a
# variable setting: the command text is taken from the README itself.
#
#   readme-examples.sh list README TSV
#       prints "NAME<TAB>NEEDS" for every row of TSV (NEEDS: comma-separated
#       names, or -); fails when a row is malformed.
#   readme-examples.sh listed README TSV
#       fails, naming them, when a README example has no row or a row's
#       command is not a README example.
#   readme-examples.sh run NAME README TSV TOOLS SCRATCH SOURCE
#       runs the row's command in SCRATCH/work/NAME, where tests/ and data/
#       stand for SOURCE's, with "build/tools/" (after any "../") read as
#       TOOLS and "/tmp/" as SCRATCH/tmp/; checks its exit code, its output
#       and the files it must leave.
#   readme-examples.sh before SCRATCH SOURCE / after SCRATCH SOURCE
#       empties SCRATCH and notes the git status of SOURCE's tests/ and
#       data/, which the examples reach / fails when that status changed
#       since, or when git would list a file an example wrote into its
#       working folder, which stands for the repository root (nothing to
#       check outside a git work tree).
set -uo pipefail

# The README's examples, one a line. Their readers search with `grep -xF` into
# /dev/null, never `grep -q`: under pipefail, a -q that stops at its match
# leaves the writers a closed pipe, and the search reads as failed.
examples() {
  sed -n '/^## Tools/,/^## [^T]/p' "$1" |
    grep -oE '(\(|for example )`[^`]+`' |
    sed -E 's/^(\(|for example )`//; s/`$//' |
    grep -E '^(build/tools/|cd |xvfb-run |[A-Z_]+=[^ ]+ )'
}

# The rows of the table, comments and blank lines left out.
rows() { grep -vE '^(#|$)' "$1"; }

mode=$1
shift
case $mode in
list)
  rows "$2" | while IFS=$'\t' read -r name code needs output files command; do
    if [ -z "$command" ]; then
      echo "examples.tsv: the row '$name' has fewer than six columns" >&2
      exit 1
    fi
    printf '%s\t%s\n' "$name" "$needs"
  done
  ;;
listed)
  status=0
  commands=$(rows "$2" | cut -f6)
  while IFS= read -r example; do
    if ! grep -qxF -- "$example" <<<"$commands"; then
      echo "README example without a row in tests/readme/examples.tsv: $example"
      status=1
    fi
  done < <(examples "$1")
  while IFS= read -r command; do
    [ -n "$command" ] || continue
    if ! examples "$1" | grep -xF -- "$command" >/dev/null; then
      echo "tests/readme/examples.tsv row whose command the README does not give: $command"
      status=1
    fi
  done <<<"$commands"
  exit $status
  ;;
run)
  name=$1 readme=$2 table=$3 tools=$4 scratch=$5 source=$6
  row=$(rows "$table" | awk -F'\t' -v n="$name" '$1 == n')
  IFS=$'\t' read -r _ code _ output files command <<<"$row"
  if ! examples "$readme" | grep -xF -- "$command" >/dev/null; then
    echo "the README no longer gives this example: $command"
    exit 1
  fi
  work="$scratch/work/$name"
  rm -rf "$work"
  mkdir -p "$work" "$scratch/tmp" "$scratch/home"
  ln -s "$source/tests" "$work/tests"
  ln -s "$source/data" "$work/data"
  mapped=$(sed -E "s#(^|[ =])/tmp/#\\1$scratch/tmp/#g; s#(^| )(\\.\\./)*build/tools/#\\1$tools/#g" <<<"$command")
  echo "README:  $command"
  echo "runs as: $mapped"
  cd "$work" || exit 1
  status=0
  HOME="$scratch/home" bash -c "$mapped" >"$work/output.txt" 2>&1 || status=$?
  cat "$work/output.txt"
  failed=0
  if [ "$status" != "$code" ]; then
    echo "FAILED: exit code $status, the README's example should exit $code"
    failed=1
  fi
  if [ "$output" != "-" ] && ! grep -qE -- "$output" "$work/output.txt"; then
    echo "FAILED: the output holds nothing matching: $output"
    failed=1
  fi
  if [ "$files" != "-" ]; then
    for f in $files; do
      f=$(sed -E "s#^/tmp/#$scratch/tmp/#" <<<"$f")
      if [ ! -s "$f" ]; then
        echo "FAILED: no file $f"
        failed=1
      fi
    done
  fi
  exit $failed
  ;;
before)
  scratch=$1 source=$2
  rm -rf "$scratch"
  mkdir -p "$scratch"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" status --porcelain --untracked-files=all -- tests data >"$scratch/git-status-before.txt"
  fi
  ;;
after)
  scratch=$1 source=$2
  [ -f "$scratch/git-status-before.txt" ] || exit 0
  failed=0
  git -C "$source" status --porcelain --untracked-files=all -- tests data >"$scratch/git-status-after.txt"
  if ! diff "$scratch/git-status-before.txt" "$scratch/git-status-after.txt"; then
    echo "FAILED: the examples changed tests/ or data/ (git status, before and after)"
    failed=1
  fi
  for written in "$scratch"/work/*/*; do
    name=$(basename "$written")
    case $name in output.txt | tests | data) continue ;; esac
    if ! git -C "$source" check-ignore -q -- "$name"; then
      echo "FAILED: run from the repository root, the example $(basename "$(dirname "$written")") leaves $name, which git lists"
      failed=1
    fi
  done
  exit $failed
  ;;
*)
  echo "usage: readme-examples.sh list|listed|run|before|after ..." >&2
  exit 2
  ;;
esac
