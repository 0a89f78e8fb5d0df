# bash completion for muntal: the long options with their values, and the
# classic keywords after a single "-". Installed where bash-completion looks
# (share/bash-completion/completions/muntal); works without that package too.

# The names muntal --list-fonts gives (its first column, up to two blanks),
# families only, that begin with $2 (a quote before it dropped), each quoted
# for the shell after $1 (the "--font=" typed in the same word, or nothing).
_muntal_fonts() {
  local prefix=$1 typed=${2#[\'\"]} name
  COMPREPLY=()
  while IFS= read -r name; do
    [[ -z $name || $name == *:* || $name != "$typed"* ]] && continue
    if [[ $name == *[^A-Za-z0-9_.,+-]* ]]; then
      COMPREPLY+=("$prefix'$name'")
    else
      COMPREPLY+=("$prefix$name")
    fi
  done < <(printf 'classic\n'; muntal --list-fonts 2>/dev/null | sed -n '2,$s/  .*//p')
}

_muntal() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # BEGIN made by muntal-lists: long options
  local long="--align= --all-syllables --background= --bold --border --border-color= --center
    --color-depth= --color= --control-file= --crop --direction-align --encoding= --export-chars=
    --export-font= --export= --fallback-font= --filter= --flip --flop --font-dir= --font-direction
    --font-layout --font= --format= --fragment --full --full-width --gradient-per= --gradient=
    --half --help --horizontal --info= --ink= --kern --ks-syllables --latin --layout-mode= --left
    --left-to-right --letter-spacing= --line-gap= --list-fonts --no-option-lines --no-paragraph
    --outline --overlap --padding= --paragraph --right --right-to-left --rotate= --sample --scale=
    --shadow --shadow-color= --shadow-ink= --size= --smush --spacing= --terminal --termwidth
    --version --vertical --width= --wrap= --ym-roman"
  # END made by muntal-lists: long options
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
  elif [[ $prev == --* && $prev != *=* && " ${long//$'\n'/ } " == *" $prev= "* ]]; then
    option=$prev value=$cur
  fi
  if [[ -n $option ]]; then
    local values=""
    case $option in
      # BEGIN made by muntal-lists: option values
      --encoding) values="utf8 euckr sjis" ;;
      --control-file) values="utf8" ;;
      --align) values="left center right" ;;
      --spacing) values="cell proportional smush" ;;
      --wrap) values="char word" ;;
      --font) _muntal_fonts "$joined" "$value"; return 0 ;;
      --fallback-font) _muntal_fonts "$joined" "$value"; return 0 ;;
      --format) values="text half ansi html svg braille quadrant sextant irc bbcode png" ;;
      --color) values="black red green yellow blue magenta cyan white bright-black bright-red bright-green bright-yellow bright-blue bright-magenta bright-cyan bright-white rainbow default" ;;
      --background) values="white black red green yellow blue magenta cyan none" ;;
      --gradient) values="horizontal vertical diagonal" ;;
      --gradient-per) values="line block" ;;
      --color-depth) values="auto 24 256 16" ;;
      --rotate) values="90 180 270" ;;
      --export-font) values="flf tlf" ;;
      --info) values="0 1 2 3 4 5" ;;
      --filter) values="gay list" ;;
      --export) values="utf8 ansi html svg list" ;;
      # END made by muntal-lists: option values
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
