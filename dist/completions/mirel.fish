# fish completion for mirel: commands, each command's options and their values.
set -l commands convert info thumbnail help
complete -c mirel -f -n "not __fish_seen_subcommand_from $commands" -a convert -d 'write pictures as PNG or BMP'
complete -c mirel -f -n "not __fish_seen_subcommand_from $commands" -a info -d 'what each file holds'
complete -c mirel -f -n "not __fish_seen_subcommand_from $commands" -a thumbnail -d 'a small PNG for thumbnailers'
complete -c mirel -f -n "not __fish_seen_subcommand_from $commands" -a help -d "a command's help"
complete -c mirel -n "not __fish_seen_subcommand_from $commands" -l help -d 'the whole help'
complete -c mirel -n "not __fish_seen_subcommand_from $commands" -l version -d 'the version'
complete -c mirel -f -n '__fish_seen_subcommand_from help' -a 'convert info thumbnail'

# convert
set -l c '__fish_seen_subcommand_from convert'
complete -c mirel -n $c -s o -l output -r -F -d 'where the outputs go'
complete -c mirel -n $c -l screen -x -a 'all 1 2 3' -d 'a screen, or every one'
complete -c mirel -n $c -l bmp -d 'BMP instead of PNG'
complete -c mirel -n $c -l png-level -x -a '0 1 2 3 4 5 6 7 8 9' -d 'PNG compression, 0 fastest to 9 smallest'
complete -c mirel -n $c -l force -d 'replace outputs that exist'
complete -c mirel -n $c -l update -d 'make outputs older than their input again'
complete -c mirel -n $c -l dry-run -d 'write nothing, list what would be written'
complete -c mirel -n $c -l config -r -F -d 'the settings of a Mirel.cfg'
complete -c mirel -n $c -l palette -x -d 'a palette section of the configuration'
complete -c mirel -n $c -l border -x -d 'a border N pixels wide'
complete -c mirel -n $c -l border-colour -x -a 'auto 0 1 2 3 4 5 6 7' -d 'the border colour'
complete -c mirel -n $c -l scale -x -d 'each pixel N x N'
complete -c mirel -n $c -l smooth -d 'the smoothing filter'
complete -c mirel -n $c -l flash-phase -d 'flashing cells in their second phase'
complete -c mirel -n $c -l multicolour -x -a 'colour grey' -d 'multicolour pictures'

# convert and info
set -l w '__fish_seen_subcommand_from convert info'
complete -c mirel -n $w -l json -d 'a JSON object a line'
complete -c mirel -n $w -s L -l follow-links -d 'walk folders reached through symbolic links'
complete -c mirel -n $w -s j -l jobs -x -d 'files at a time'
complete -c mirel -n $w -l files-from -r -F -d 'the files named in a list (- for standard input)'
complete -c mirel -n $w -s 0 -l null -d "the list's names end with a NUL byte"
complete -c mirel -n $w -s q -l quiet -d 'nothing but refusals'

# thumbnail
set -l t '__fish_seen_subcommand_from thumbnail'
complete -c mirel -n $t -s s -l size -x -d 'the largest side'
complete -c mirel -n $t -l config -r -F -d 'the settings of a Mirel.cfg'
complete -c mirel -n "__fish_seen_subcommand_from convert info thumbnail" -l help -d "this command's help"
