# bash completion for muntal: the long options with their values, and the
# classic keywords after a single "-". Installed where bash-completion looks
# (share/bash-completion/completions/muntal); works without that package too.

_muntal() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local long="--align= --all-syllables --background= --color= --color-depth= --encoding= --gradient= --gradient-per= --font= --format= --fragment --full
    --half --help --ink= --ks-syllables --latin --letter-spacing= --line-gap= --list-fonts
    --no-option-lines --sample --size=
    --spacing= --terminal --termwidth --version --width= --wrap= --ym-roman --full-width --kern
    --smush --font-layout --overlap --center --left --right --direction-align --left-to-right
    --right-to-left --paragraph --no-paragraph --font-dir= --fallback-font= --export-font=
    --export-chars= --info= --filter= --export= --layout-mode= --font-direction --control-file=
    --border --border= --padding= --shadow --shadow= --shadow-ink= --shadow-color= --border-color= --outline --bold --flip --flop --rotate=
    --crop --vertical --vertical= --horizontal"
  # Options whose value is given only after "=".
  local attached=" --border --shadow --vertical "
  local classic="-? -h -t -w -an -banc= -banf -banh -banw= -capoff -capon -debug1 -debug2
    -debug3 -debug4 -debug5 -delim= -dosv -dump -euckr -inym -jh -jnew -jold -kh -ksoff=
    -kson= -kw -modern -nath= -nomodern -norm -notra -ntrig -nvoice -optdft -optrm -optthru -outym -q -seox
    -silent -sjis -trans -utf8 -vtrig -vvoice -ymoff= -ymon="

  # After "--" every word is text.
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && return 0
  done

  # The option whose value is being typed: "--align=ce" as one word, or split
  # at the "=" by bash ("--align" "=" "ce"), or given apart ("--align" "ce").
  local option="" value="" joined=""
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*} value=${cur#*=} joined="$option="
  elif [[ $cur == = ]]; then
    option=$prev value=""
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
  elif [[ $prev == --* && $prev != *=* && " $long " == *" $prev= "* && $attached != *" $prev "* ]]; then
    option=$prev value=$cur
  fi
  if [[ -n $option ]]; then
    local values=""
    case $option in
      --align) values="left center right" ;;
      --encoding) values="utf8 euckr sjis" ;;
      --spacing) values="cell proportional smush" ;;
      --export-font) values="flf tlf" ;;
      --info) values="0 1 2 3 4 5" ;;
      --filter) values="gay list" ;;
      --export) values="utf8 ansi html svg list" ;;
      --control-file) values="utf8" ;;
      --wrap) values="char word" ;;
      --color-depth) values="auto 24 256 16" ;;
      --gradient) values="horizontal vertical diagonal" ;;
      --background) values="none black red green yellow blue magenta cyan white bright-black
        bright-red bright-green bright-yellow bright-blue bright-magenta bright-cyan bright-white
        default" ;;
      --gradient-per) values="line block" ;;
      --shadow-color|--border-color) values="black red green yellow blue magenta cyan white
        bright-black bright-red bright-green bright-yellow bright-blue bright-magenta bright-cyan
        bright-white default" ;;
      --border) values="single double rounded heavy ascii dots" ;;
      --rotate) values="90 180 270" ;;
      --vertical) values="mixed upright" ;;
      --font)
        # The names muntal --list-fonts gives, one per line in its first column.
        values="classic $(muntal --list-fonts 2>/dev/null | sed -n '2,$s/ .*//p' | grep -v ':')" ;;
      --format) values="text half ansi html svg braille quadrant" ;;
      --color) values="black red green yellow blue magenta cyan white bright-black bright-red
        bright-green bright-yellow bright-blue bright-magenta bright-cyan bright-white rainbow
        default" ;;
    esac
    local word
    COMPREPLY=()
    while IFS= read -r word; do
      [[ -n $word ]] && COMPREPLY+=("$joined$word")
    done < <(compgen -W "$values" -- "$value")
    return 0
  fi

  # mapfile, not an unquoted $(...): "-?" must not be expanded as a pattern.
  COMPREPLY=()
  case $cur in
    --*) mapfile -t COMPREPLY < <(compgen -W "$long" -- "$cur") ;;
    -*) mapfile -t COMPREPLY < <(compgen -W "$classic" -- "$cur") ;;
  esac
  # A name that ends in "=" waits for its value.
  if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}

complete -F _muntal muntal
