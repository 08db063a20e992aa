# Bash completion for kaldef: commands, each command's options, the fields of get, and
# file names where a FILE, an -o OUTPUT or an -f SCRIPT stands (JSON files for import).
# Nodes are not completed: that would mean loading the document on every TAB.

_kaldef() {
  # Bash splits --name=Rot into "--name" "=" "Rot" (= is in COMP_WORDBREAKS): the pieces
  # are joined again, so that an option's value in that form counts as part of it.
  local words=() cword=0 i
  for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
    if [[ ${COMP_WORDS[i]} == "=" && ${#words[@]} -gt 0 && ${words[-1]} == -* ]]; then
      words[-1]+="="
      [ "$i" -le "$COMP_CWORD" ] && cword=$((${#words[@]} - 1))
      if ((i + 1 < ${#COMP_WORDS[@]})) && [[ ${COMP_WORDS[i + 1]} != "=" ]]; then
        ((i++))
        words[-1]+=${COMP_WORDS[i]}
        [ "$i" -le "$COMP_CWORD" ] && cword=$((${#words[@]} - 1))
      fi
      continue
    fi
    words+=("${COMP_WORDS[i]}")
    [ "$i" -le "$COMP_CWORD" ] && cword=$((${#words[@]} - 1))
  done
  local current=${words[cword]}
  local previous=${words[cword - 1]}
  local commands="new check show find get paths diff format import add set remove move rename"
  commands+=" edit merge"
  if [ "$cword" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$current")
    return
  fi
  local command=${words[1]}
  local options="" edit_options="-o --first --quiet --verbose"
  case $command in
    new) options="--force --id --name --description" ;;
    show) options="--json --json-lines --path --first" ;;
    find) options="--all --first --name --json" ;;
    get) options="--first" ;;
    paths) options="--json" ;;
    diff) options="--no-moves --json --git" ;;
    format) options="--check -i -o --quiet" ;;
    import) options="-o --json-lines" ;;
    add | remove | rename) options=$edit_options ;;
    set) options="$edit_options --id --name --description" ;;
    move) options="$edit_options --key" ;;
    edit) options="-o -f --quiet --verbose" ;;
    merge) options="-o --git --quiet" ;;
  esac
  case $previous in
    --name | --id | --description | --key)
      return
      ;;
    -o | -f)
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
      ;;
  esac
  if [[ $current == -* ]]; then
    # An option's value after '=' is text, or a file for -o= and -f=.
    case $current in
      -o=* | -f=*)
        mapfile -t COMPREPLY < <(compgen -f -- "${current#*=}")
        ;;
      *=*) ;;
      *) mapfile -t COMPREPLY < <(compgen -W "$options --help --" -- "$current") ;;
    esac
    return
  fi
  # Where the operand stands, options and their values left out.
  local operand=0
  for ((i = 2; i < cword; i++)); do
    case ${words[i]} in
      --name | --id | --description | --key | -o | -f) ((i++)) ;;
      -*) ;;
      *) ((operand++)) ;;
    esac
  done
  case $command in
    check | format | diff | merge)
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
