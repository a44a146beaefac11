#!/usr/bin/env bash
# Sources the bash completion of quendal-scan and checks what it offers for typed command lines.
# Usage: completion_test.sh COMPLETION_FILE
set -u
completion=$1
# shellcheck source=/dev/null
source "$completion" || {
    echo "FAIL: cannot source $completion"
    exit 1
}
failures=0

# Completes WORDS... as if Tab were pressed at the end of the last word.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quendal_scan
}

# expect NAME EXPECTED... -- WORDS...: COMPREPLY, sorted, must equal EXPECTED, sorted.
expect() {
    local name=$1 expected=() words=()
    shift
    while [[ $1 != -- ]]; do
        expected+=("$1")
        shift
    done
    shift
    words=("$@")
    complete_words "${words[@]}"
    local got want
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
    if [[ $got != "$want" ]]; then
        echo "FAIL: $name: typed [${words[*]}]"
        echo "  expected:"
        printf '    [%s]\n' "${expected[@]}"
        echo "  got:"
        printf '    [%s]\n' "${COMPREPLY[@]}"
        failures=$((failures + 1))
    else
        echo "PASS: $name"
    fi
}

# A typed command line must parse back into the words the completion promised.
expect_evaluates_to() {
    local name=$1 reply=$2 want=$3 got
    eval "got=($reply)"
    if [[ ${#got[@]} -ne 1 || ${got[0]} != "$want" ]]; then
        echo "FAIL: $name: [$reply] reads back as ${#got[@]} word(s) [${got[*]}], not [$want]"
        failures=$((failures + 1))
    else
        echo "PASS: $name"
    fi
}

expect "options by prefix" --type -- quendal-scan --ty
expect "options for -" --type --name --contains --match-case --whole-word --in \
    --decode-as-detected --no-subfolders --io --tsv --csv --json --print0 --header --details \
    --help -- quendal-scan -
expect "details and decode options" --decode-as-detected --details -- quendal-scan --de
expect "in values" data log all -- quendal-scan --in ''
expect "io values by prefix" threads -- quendal-scan --io t
expect "GEDCOM and GEDZIP types, escaped" 'GEDCOM\ Files\ \(\*.ged\)' 'GEDZIP\ Files\ \(\*.gdz\)' \
    -- quendal-scan --type G
expect "type after an opened single quote, left raw" 'Torvex Organize Files (*.tvx)' \
    'Torvex & GEDCOM Files (*.tvx,*.ged)' -- quendal-scan --type "'Torvex"
expect "type after an opened double quote, left raw" 'All Files (*.*)' 'All Files except *.ged' \
    'All Files except *.tvx and *.ged' -- quendal-scan --type '"All'
expect "type typed with escapes" 'All\ Files\ except\ \*.tvx\ and\ \*.ged' \
    -- quendal-scan --type 'All\ Files\ except\ \*.t'
expect "type after --type=" 'All\ Files\ \(\*.\*\)' 'All\ Files\ except\ \*.ged' \
    'All\ Files\ except\ \*.tvx\ and\ \*.ged' -- quendal-scan --type = All
expect "every type after --type" 'GEDCOM\ Files\ \(\*.ged\)' 'All\ Files\ \(\*.\*\)' \
    'All\ Files\ except\ \*.ged' 'Torvex\ Organize\ Files\ \(\*.tvx\)' \
    'Torvex\ \&\ GEDCOM\ Files\ \(\*.tvx\,\*.ged\)' 'All\ Files\ except\ \*.tvx\ and\ \*.ged' \
    'GEDZIP\ Files\ \(\*.gdz\)' -- quendal-scan --type ''
expect "a free text gets nothing" -- quendal-scan --contains Marg

complete_words quendal-scan --type T
for reply in "${COMPREPLY[@]}"; do
    case $reply in
    Torvex\\\ Organize*) expect_evaluates_to "escaped type reads back" "$reply" \
        'Torvex Organize Files (*.tvx)' ;;
    Torvex\\\ \\\&*) expect_evaluates_to "escaped type with & reads back" "$reply" \
        'Torvex & GEDCOM Files (*.tvx,*.ged)' ;;
    esac
done

# Folders for the look-in argument, files after --header, --details and --.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Family Trees" "$work/Fonds"
touch "$work/Family.ged" "$work/Fonds.txt"
cd "$work" || exit 1
expect "folders only for the look-in folder" 'Family Trees' Fonds -- quendal-scan --json F
expect "folders after options that take a value" 'Family Trees' -- quendal-scan --in log Fa
expect "files after --header" 'Family Trees' Family.ged -- quendal-scan --header Fa
expect "files after --details" Fonds Fonds.txt -- quendal-scan --details Fo
expect "a dash after -- is a name" -- quendal-scan -- --t

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
