# bash completion for quorbel-cli: the commands and the options of each (those
# of quorbel-cli's tables, which a test compares with --help), folders for
# FOLDER and --root, files for show, names import, --output and --dat.

# COMPREPLY from one compgen call, a line per candidate (names may hold blanks).
_quorbel_cli_reply() {
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen "$@")
}

_quorbel_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local options operand
    COMPREPLY=()

    # "--root=DIR": bash splits the word at "=".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    local command=run
    [[ $COMP_CWORD -ge 2 ]] && command=${COMP_WORDS[1]}
    case $command in
        show)
            options="--json --all --help"
            operand=file
            ;;
        names)
            if [[ $COMP_CWORD -eq 2 ]]; then
                _quorbel_cli_reply -W "export import tidy" -- "$cur"
                return
            fi
            case ${COMP_WORDS[2]} in
                export) options="--root --output --lang --help" ;;
                import)
                    options="--root --preview --yes --short-initial --no-short-initial --force --json --lang --help"
                    operand=file
                    ;;
                tidy)
                    options="--root --preview --all --keep-tags --dat --short-initial --no-short-initial --force
                             --json --lang --help"
                    ;;
                *) return ;;
            esac
            ;;
        *)
            options="--root --no-subfolders --no-signature --no-short-initial --no-update-list
                     --no-favourites --preview --tidy-names --keep-tags --force --dat --json --lang
                     -q --quiet -h --help --version"
            operand=folder
            ;;
    esac

    case $prev in
        --root) _quorbel_cli_reply -d -- "$cur"; return ;;
        --output|--dat) _quorbel_cli_reply -f -- "$cur"; return ;;
        --lang) _quorbel_cli_reply -W "en fr" -- "$cur"; return ;;
        --keep-tags) _quorbel_cli_reply -W "region language version" -- "$cur"; return ;;
    esac
    if [[ $cur == -* ]]; then
        _quorbel_cli_reply -W "$options" -- "$cur"
        return
    fi
    case $operand in
        folder)
            [[ $COMP_CWORD -eq 1 ]] && _quorbel_cli_reply -W "show names" -- "$cur"
            _quorbel_cli_reply -d -- "$cur"
            ;;
        file) _quorbel_cli_reply -f -- "$cur" ;;
    esac
}
complete -o filenames -F _quorbel_cli quorbel-cli
