# fish completion for muntal: the long options with their values, and the
# classic keywords after a single "-". Installed where fish looks
# (share/fish/vendor_completions.d/muntal.fish).

# The names muntal --list-fonts gives (its first column, up to two blanks),
# families only; fish quotes them.
function __muntal_fonts
    echo classic
    muntal --list-fonts 2>/dev/null | sed -n '2,$s/  .*//p' | string match -v '*:*'
end

complete -c muntal -f

# BEGIN made by muntal-lists: long options
complete -c muntal -l encoding -d 'the text encoding' -x -a 'utf8 euckr sjis'
complete -c muntal -l control-file -s C -d 'figlet'\''s control file' -x -a 'utf8'
complete -c muntal -l latin -d 'keep Latin words Latin'
complete -c muntal -l ym-roman -d 'read ASCII letters as YM-Roman'
complete -c muntal -l all-syllables -d 'YM-Roman spells any modern syllable'
complete -c muntal -l ks-syllables -d 'YM-Roman draws only the 2350 of KS X 1001'
complete -c muntal -l no-option-lines -d 'draw every input line, also one beginning with //'
complete -c muntal -l width -s w -d 'banner width, 14 to 256' -x
complete -c muntal -l terminal -s t -d 'the width of the terminal'
complete -c muntal -l termwidth -d 'the width of the terminal'
complete -c muntal -l align -d 'where each block stands' -x -a 'left center right'
complete -c muntal -l spacing -d 'how characters follow each other' -x -a 'cell proportional smush'
complete -c muntal -l letter-spacing -d 'dots more between two characters' -x
complete -c muntal -l line-gap -d 'blank rows between two banner lines' -x
complete -c muntal -l full-width -s W -d 'FIGlet: full width'
complete -c muntal -l kern -s k -d 'FIGlet: fitting'
complete -c muntal -l smush -s S -d 'FIGlet: smushing'
complete -c muntal -l font-layout -s s -d 'the font'\''s own spacing'
complete -c muntal -l overlap -s o -d 'FIGlet: universal smushing'
complete -c muntal -l layout-mode -s m -d 'FIGlet: smushing by these rules' -x
complete -c muntal -l center -s c -d 'centre each block'
complete -c muntal -l left -s l -d 'each block on the left'
complete -c muntal -l right -s r -d 'each block on the right'
complete -c muntal -l direction-align -s x -d 'FIGlet: align as the font is written'
complete -c muntal -l left-to-right -s L -d 'FIGlet: left to right'
complete -c muntal -l right-to-left -s R -d 'FIGlet: right to left'
complete -c muntal -l font-direction -s X -d 'FIGlet: the font'\''s direction'
complete -c muntal -l paragraph -s p -d 'FIGlet: join lines into paragraphs'
complete -c muntal -l no-paragraph -s n -d 'every line ends a line'
complete -c muntal -l wrap -d 'where a block ends' -x -a 'char word'
complete -c muntal -l font -s f -d 'draw with an installed font' -r -F -a '(__muntal_fonts)'
complete -c muntal -l font-dir -s d -d 'a folder of FIGlet fonts' -x
complete -c muntal -l fallback-font -d 'the font of what a FIGlet font lacks' -r -F -a '(__muntal_fonts)'
complete -c muntal -l size -d 'height of an outline font in dots, 8 to 256' -x
complete -c muntal -l ink -d 'draw the dots with this character' -x
complete -c muntal -l half -d 'half-height banners'
complete -c muntal -l full -d 'full-height banners'
complete -c muntal -l format -d 'the output form' -x -a 'text half ansi html svg braille quadrant sextant irc bbcode png'
complete -c muntal -l color -d 'the ink colour' -x -a 'black red green yellow blue magenta cyan white bright-black bright-red bright-green bright-yellow bright-blue bright-magenta bright-cyan bright-white rainbow default'
complete -c muntal -l background -d 'the colour behind the dots' -x -a 'white black red green yellow blue magenta cyan none'
complete -c muntal -l gradient -d 'which way a gradient runs' -x -a 'horizontal vertical diagonal'
complete -c muntal -l gradient-per -d 'what a gradient spans' -x -a 'line block'
complete -c muntal -l color-depth -d 'colours the ANSI escapes may name' -x -a 'auto 24 256 16'
complete -c muntal -l border -d 'a frame round each banner line'
complete -c muntal -l padding -d 'blank dots between the frame and the letters' -x
complete -c muntal -l shadow -d 'the dots repeated behind, DX,DY'
complete -c muntal -l shadow-ink -d 'the character of the shadow'\''s dots' -x
complete -c muntal -l shadow-color -d 'the colour of the shadow'\''s dots' -x
complete -c muntal -l border-color -d 'the colour of the frame'\''s dots' -x
complete -c muntal -l outline -d 'only the dots on the edge of the ink'
complete -c muntal -l bold -d 'the ink one dot wider'
complete -c muntal -l flip -d 'upside down'
complete -c muntal -l flop -d 'mirrored'
complete -c muntal -l rotate -d 'turned to the right' -x -a '90 180 270'
complete -c muntal -l crop -d 'no blank rows or columns round the ink'
complete -c muntal -l vertical -d 'each line a column'
complete -c muntal -l horizontal -d 'each line across'
complete -c muntal -l fragment -d 'html: only the pre element'
complete -c muntal -l scale -d 'pixels per dot of an image, 1 to 64' -x
complete -c muntal -l list-fonts -d 'list the fonts --font takes'
complete -c muntal -l export-font -d 'write the font as a FIGlet font' -x -a 'flf tlf'
complete -c muntal -l export-chars -d 'the characters to export' -x
complete -c muntal -l info -s I -d 'figlet'\''s information codes' -x -a '0 1 2 3 4 5'
complete -c muntal -l sample -d 'with --list-fonts: a sample in each font'
complete -c muntal -l help -s h -d 'the help'
complete -c muntal -l filter -s F -d 'toilet'\''s filters' -x -a 'gay list'
complete -c muntal -l export -s E -d 'toilet'\''s export formats' -x -a 'utf8 ansi html svg list'
complete -c muntal -l version -s v -d 'the version and the licence'
# END made by muntal-lists: long options

# The classic keywords, after a single "-".
complete -c muntal -o banc -x -d 'draw the dots with this character'
complete -c muntal -o banw -x -d 'banner width, 14 to 256'
complete -c muntal -o banh -d 'half-height banners'
complete -c muntal -o banf -d 'full-height banners'
complete -c muntal -o utf8 -d 'the text is UTF-8'
complete -c muntal -o euckr -d 'the text is EUC-KR'
complete -c muntal -o sjis -d 'the text is Shift JIS'
complete -c muntal -o outym -d 'keep Latin words Latin'
complete -c muntal -o inym -d 'read ASCII letters as YM-Roman'
complete -c muntal -o capon -d 'capitals begin syllables'
complete -c muntal -o capoff -d 'read capitals like small letters'
complete -c muntal -o seox -d 'accept archaic letters'
complete -c muntal -o modern -d 'YM-Roman spells any modern syllable'
complete -c muntal -o nomodern -d 'YM-Roman draws the 2350 of KS X 1001'
complete -c muntal -o notra -d 'copy the text unchanged'
complete -c muntal -o trans -d 'draw the text'
complete -c muntal -o silent -d 'write nothing to standard output'
