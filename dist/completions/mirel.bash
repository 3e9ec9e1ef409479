# bash completion for mirel: commands, each command's options, the values
# options take, and files.
_mirel() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command=${COMP_WORDS[1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W 'convert info thumbnail help --help --version' -- "$cur"))
        return
    fi
    case $prev in
        --screen) COMPREPLY=($(compgen -W 'all 1 2 3' -- "$cur")); return ;;
        --multicolour) COMPREPLY=($(compgen -W 'colour grey' -- "$cur")); return ;;
        --border-colour) COMPREPLY=($(compgen -W 'auto 0 1 2 3 4 5 6 7' -- "$cur")); return ;;
        -j|--jobs|--border|--scale|--png-level|-s|--size|--palette) return ;;
        -o|--output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --config|--files-from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    local options
    case $command in
        convert) options='-o --output --screen --bmp --png-level --force --update -L --follow-links --dry-run --json
                          --config --palette --border --border-colour --scale --smooth --flash-phase --multicolour
                          -j --jobs --files-from -0 --null -q --quiet --help' ;;
        info) options='--json -L --follow-links -j --jobs --files-from -0 --null -q --quiet --help' ;;
        thumbnail) options='-s --size --config --help' ;;
        help) COMPREPLY=($(compgen -W 'convert info thumbnail' -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -o bashdefault -F _mirel mirel
