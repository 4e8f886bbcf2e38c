# Bash completion for vellumark-cli: its commands, each command's options and the words some
# options take, and file names (only folders and report files where a command wants REPORT).
# The commands and options come from `vellumark-cli help`, so they follow the program.

_vellumark_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local cli=${COMP_WORDS[0]} command="" at i
    for ((at = 1; at < COMP_CWORD; at++)); do
        [[ ${COMP_WORDS[at]} == --verbose ]] || { command=${COMP_WORDS[at]}; break; }
    done

    if [[ -z $command || $command == help ]]; then
        if [[ -z $command && $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--verbose --help' -- "$cur")
        elif [[ -z $command || $at -eq $((COMP_CWORD - 1)) ]]; then
            local commands
            commands=$("$cli" help 2>/dev/null | sed -n 's/^  vellumark-cli \([a-z]*\).*/\1/p')
            mapfile -t COMPREPLY < <(compgen -W "help $commands" -- "$cur")
        fi
        return
    fi

    local help options valued
    help=$("$cli" help "$command" 2>/dev/null) || return
    options=$(sed -n 's/^  \(--[a-z-]*\).*/\1/p' <<<"$help")
    valued=" $(sed -n 's/^  \(--[a-z-]*\) [^ ].*/\1/p' <<<"$help" | tr '\n' ' ') "

    case $prev in
        --to) mapfile -t COMPREPLY < <(compgen -W 'txt docx xlsx pdf' -- "$cur"); return ;;
        --mode) mapfile -t COMPREPLY < <(compgen -W 'text graphic image' -- "$cur"); return ;;
        --index) mapfile -t COMPREPLY < <(compgen -W 'iap iaps iapx' -- "$cur"); return ;;
        --access) mapfile -t COMPREPLY < <(compgen -W 'on off' -- "$cur"); return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
        return
    fi

    # The first operand of a command whose usage starts with REPORT is a report file.
    local operands=0
    for ((i = at + 1; i < COMP_CWORD; i++)); do
        local word=${COMP_WORDS[i]}
        if [[ $word == -* ]]; then
            [[ $valued == *" $word "* ]] && ((i++))
        else
            ((operands++))
        fi
    done
    compopt -o filenames 2>/dev/null
    if [[ $valued != *" $prev "* && $operands -eq 0 &&
        $help == "usage: vellumark-cli $command REPORT"* ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[dD][aA][tT]' -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -F _vellumark_cli vellumark-cli
