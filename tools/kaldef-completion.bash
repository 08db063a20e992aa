# Bash completion for kaldef: commands, each command's options, the fields of get, and
# file names where a FILE or an -o OUTPUT stands (JSON files for import). Nodes are not
# completed: that would mean loading the document on every TAB.

_kaldef() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="new check show find get paths diff format import add set remove move"
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$current")
    return
  fi
  local command=${COMP_WORDS[1]}
  local options="" edit_options="-o --first --quiet"
  case $command in
    new) options="--force --id --name --description" ;;
    show) options="--json --json-lines --path --first" ;;
    find) options="--all --name" ;;
    get) options="--first" ;;
    diff) options="--no-moves" ;;
    format) options="--check -i -o --quiet" ;;
    add | remove | move) options=$edit_options ;;
    set) options="$edit_options --id --name --description" ;;
  esac
  case $previous in
    --name | --id | --description)
      return
      ;;
    -o)
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
      ;;
  esac
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --help --" -- "$current")
    return
  fi
  # Where the operand stands, options and their values left out.
  local operand=0 i
  for ((i = 2; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --name | --id | --description | -o) ((i++)) ;;
      -*) ;;
      *) ((operand++)) ;;
    esac
  done
  case $command in
    check | format | diff)
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      ;;
    import)
      if [ "$operand" -eq 0 ]; then
        mapfile -t COMPREPLY < <(
          compgen -d -- "$current"
          compgen -f -X '!*.json' -- "$current"
        )
      fi
      ;;
    get)
      if [ "$operand" -eq 0 ]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
      elif [ "$operand" -eq 2 ]; then
        mapfile -t COMPREPLY < <(compgen -W "id name description" -- "$current")
      fi
      ;;
    *)
      if [ "$operand" -eq 0 ]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
      fi
      ;;
  esac
}

complete -o filenames -o bashdefault -F _kaldef kaldef
