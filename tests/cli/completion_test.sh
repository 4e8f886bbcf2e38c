#!/bin/bash
# Sources the bash completion and checks what it offers: commands, options, option words and
# report files. Usage: completion_test.sh COMPLETION-FILE VELLUMARK-CLI
set -u
# shellcheck disable=SC1090
source "$1" || exit 1
cli=$2
failed=0
complete -p vellumark-cli | grep -q -- '-F _vellumark_cli' || { echo "not registered"; failed=1; }
scratch=$(mktemp -d) && trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/FOLHA" && touch "$scratch/FOLHA/FOLHA01.DAT" "$scratch/FOLHA/notas.txt"

expect() {  # expect "WANTED REPLY" WORD...
    local wanted=$1
    shift
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _vellumark_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [[ "$got" != "$(tr ' ' '\n' <<<"$wanted" | sort | paste -sd ' ')" ]]; then
        echo "vellumark-cli $*: got '$got', wanted '$wanted'"
        failed=1
    fi
}
expect "export extract" ex
expect "print" --verbose pr
expect "find" help "fi"
expect "--ignore-case" find --ig
expect "txt docx xlsx pdf" export R --to ""
expect "--replace" extract R s.xtr --re
expect "$scratch/FOLHA/FOLHA01.DAT" page "$scratch/FOLHA/"
expect "$scratch/FOLHA/FOLHA01.DAT $scratch/FOLHA/notas.txt" export R --template "$scratch/FOLHA/"
exit $failed
