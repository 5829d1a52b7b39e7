# bash completion for fringe(1)
_fringe() {
  local cur prev words cword
  _init_completion || return
  local commands="detect draw crop all merge"
  local common="--json -j --jobs --results -q --quiet --page-timeout --module --max-side --raw
    --max-pixels --shard --pdf-dpi --help"
  local writing="-o --output --edge --quality"
  if [[ $cword -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --help-all --version" -- "$cur"))
    return
  fi
  case $prev in
    -o | --output)
      _filedir -d
      return
      ;;
    --results | --module)
      _filedir
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W "png jpg tif webp" -- "$cur"))
      return
      ;;
    --outline-format)
      COMPREPLY=($(compgen -W "jpg png" -- "$cur"))
      return
      ;;
    --edge)
      COMPREPLY=($(compgen -W "outer inner" -- "$cur"))
      return
      ;;
    -j | --jobs | --page-timeout | --max-side | --max-pixels | --quality | --margin | --shard | \
      --pdf-dpi)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    case ${words[1]} in
      detect) options="$common" ;;
      draw) options="$common $writing --outline-format" ;;
      crop) options="$common $writing --format --margin --eight-bit" ;;
      all) options="$common $writing --outline-format --format --margin --eight-bit" ;;
      merge) options="--help" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _filedir
}
complete -F _fringe fringe
