// The program run: settings from the switches, then the text drawn line by
// line, with inline option lines applied on the way. The run's state (the
// settings, the banner, the scanner, the line buffers) belongs to one Run, so
// that each call starts afresh. On a large input, runs of ordinary lines are
// handed to the line workers (driver/parallel_lines.h), drawn by several
// drawers at once and written in input order.
#include "driver/program.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "banner/canvas.h"
#include "banner/figlet_banner.h"
#include "banner/figlet_export.h"
#include "banner/output_form.h"
#include "base/fatal.h"
#include "base/option_state.h"
#include "base/run_state.h"
#include "base/text.h"
#include "driver/diagnostics.h"
#include "driver/hints.h"
#include "driver/long_options.h"
#include "driver/options.h"
#include "driver/parallel_lines.h"
#include "driver/stop_signals.h"
#include "driver/translation.h"
#include "scanner/line_scanner.h"
#include "scanner/text_table.h"
#include "typeface/installed_typeface.h"
#include "typeface/spaced_typeface.h"

namespace muntal {

namespace {

class Run {
 public:
  Run(Input& in, Output& out, Output& err, const RunEnvironment& environment)
      : in_(in),
        out_(out),
        err_(err),
        environment_(environment),
        banner_(state_, out, err),
        sink_(banner_),
        scanner_(state_, run_state_, sink_, err) {
    banner_.set_output_terminal(environment.output_terminal);
    run_state_.errors_terminal = environment.errors_terminal ? 1 : 0;
    // The line workers' threads are idle by the end, when a form that keeps
    // its body may draw it with as many.
    banner_.set_threads(environment.line_drawers);
  }

  // Returns the exit status; FatalError and WriteError pass through.
  int run(int argc, const char* const* argv) {
    state_.capitals = 1;
    // The locale's reading comes first, so that every option overrides it.
    state_.text_encoding = environment_.locale_encoding;
    LongOptionContext long_context{state_, run_state_, environment_, out_, err_};
    long_context.font.folders = font_path_folders(environment_.font_path);
    long_context.font.figlet_font_dir = environment_.figlet_font_dir;
    long_context.font.cache_home = environment_.cache_home;
    bool words_only = false;  // after "--"
    for (int i = 1; i < argc; ++i) {
      const char* arg = argv[i];
      if (words_only) {
        append_word(arg);
        continue;
      }
      if (std::strcmp(arg, "--") == 0) {
        words_only = true;
        continue;
      }
      SwitchOutcome outcome;
      if (int used = apply_long_option(long_context, argv + i, argc - i, outcome)) {
        if (outcome == SwitchOutcome::kHelpShown) return 0;
        i += used - 1;
      } else if (arg[0] == '-') {
        if (process_switch(state_, run_state_, arg + 1, err_) == SwitchOutcome::kHelpShown)
          return 0;
      } else if (arg[0] == '/' && arg[1] == '/') {
        if (process_switch(state_, run_state_, arg + 2, err_) == SwitchOutcome::kHelpShown)
          return 0;
      } else {
        append_word(arg);
      }
    }
    finish_long_options(long_context);
    if (state_.color_depth == ColorDepth::automatic) state_.color_depth = environment_.color_depth;
    reconcile_ks_options(state_, err_);
    if (long_context.info >= 0) {
      write_info(long_context, out_);
      return 0;
    }
    if (long_context.font.list) {
      if (long_context.font.sample) {
        choice_align_given_ = long_context.font.align_given;
        list_fonts(long_context.font, out_, environment_.output_terminal,
                   [&](const FontListing& listing) { draw_sample(long_context.font, listing); });
      } else {
        list_fonts(long_context.font, out_, environment_.output_terminal);
      }
      return 0;
    }
    spacing_chosen_ = state_.spacing != Spacing::font_default;
    choose_font(long_context.font);
    if (!long_context.export_form.empty()) {
      export_font(long_context);
      return 0;
    }
    refuse_forms_the_terminal_cannot_show();
    // Only inline option lines choose how option lines are handled.
    state_.option_line_mode = OptionLineMode::drop;

    long lines_read = 0;
    // A page or an image ended by SIGTERM or SIGINT is closed as after a
    // fatal error; the text forms have nothing to close and keep the signals'
    // default action.
    if (environment_.catch_stop_signals &&
        (state_.output_format == OutputFormat::html || state_.output_format == OutputFormat::svg)) {
      in_.stop_on(catch_stop_signals());
    }
    try {
      if (figlet_font_ && words_given_) {
        // figlet breaks the line after an empty word (''), and an empty
        // last line draws nothing.
        hint_reading(figlet_words_.c_str(), static_cast<int>(figlet_words_.size()));
        size_t at = 0;
        while (at < figlet_words_.size()) {
          size_t end = figlet_words_.find('\n', at);
          if (end == std::string::npos) end = figlet_words_.size();
          const std::string line = figlet_words_.substr(at, end - at);
          scanner_.scan_line(line.c_str(), static_cast<int>(line.size()), state_.transliterate);
          at = end + 1;
        }
      } else if (command_length_ > 0) {
        hint_reading(command_text_, command_length_);
        scanner_.scan_line(command_text_, command_length_, state_.transliterate);
      } else {
        if (environment_.input_terminal && environment_.errors_terminal) {
          write_message(err_, "%s", terminal_input_hint());
        }
        read_input();
        lines_read = run_state_.line_number - 1;
      }
    } catch (const FatalError&) {
      // The banners before the error are written as a whole page or image;
      // an error before the first line still leaves an empty one.
      banner_.end_after_error();
      throw;
    }
    scanner_.scan_line(nullptr, 0, 0);
    if (state_.debug1) write_message(err_, "total #%05ld lines\n", lines_read);
    return 0;
  }

 private:
  // The block and braille characters of half height and of the compact
  // forms are written in UTF-8, and EUC-KR has none of them: at a terminal of
  // an EUC-KR locale that is said plainly before anything is drawn, instead
  // of bytes that the terminal shows as nonsense. Into a pipe or a file they
  // are written as always. (The html form and the images are UTF-8 documents
  // or binary files that say what they are themselves.)
  void refuse_forms_the_terminal_cannot_show() {
    if (!environment_.output_terminal || environment_.locale_encoding != TextEncoding::euc_kr) {
      return;
    }
    const OutputForm& chosen = output_form(state_.output_format);
    const char* form = nullptr;
    if (chosen.utf8_cells) {
      form = chosen.name;
    } else if (chosen.format != OutputFormat::html && !chosen.holds_body && lays_out_half(state_)) {
      form = output_form(OutputFormat::half).name;
    }
    if (form == nullptr) return;
    fatal_error(1,
                _("muntal: the %s form writes UTF-8 characters that EUC-KR lacks, which this "
                  "EUC-KR terminal cannot show; run muntal in a UTF-8 terminal "
                  "(LANG=ko_KR.UTF-8), or send the output to a file\n"),
                form);
  }

  // The font of --font and --size: the classic one, which has one size, or
  // an installed one (a problem with it is fatal); seen through the spacing,
  // whose default, like the wrap's, is the font's own.
  void choose_font(const FontChoice& choice) {
    const bool classic = choice.classic();
    if (!classic) {
      figlet_font_ = open_figlet_font(choice, choice.name);
      if (figlet_font_) {
        choose_figlet_font(choice);
        return;
      }
    }
    // Smushing is a FIGlet font's; the other fonts set type proportionally.
    if (state_.spacing == Spacing::smush || state_.spacing == Spacing::overlap) {
      state_.spacing = Spacing::proportional;
    }
    if (classic && choice.size != 0 && choice.size != kGlyphRows) {
      fatal_error(1, _("muntal: the bitmap font 'classic' has no size %d: it has %d\n"),
                  choice.size, kGlyphRows);
    }
    settle_layout(state_, classic);
    const Typeface* base = &classic_typeface();
    if (!classic) {
      installed_ = std::make_unique<InstalledTypeface>(open_chosen_font(choice));
      base = installed_.get();
    }
    spaced_ = spaced_typeface(state_, *base, installed_.get());
    typeface_ = spaced_ ? spaced_.get() : base;
    banner_.set_typeface(*typeface_);
  }

  // A FIGlet font, set by figlet's rules in its own banner: the layout of
  // the spacing (the font's own by default), the direction, and the
  // alignment that follows the direction unless one was chosen; ASCII letters
  // read as Latin unless --ym-roman was given. What the font lacks comes
  // from the fallback font, the classic one by default.
  void choose_figlet_font(const FontChoice& choice) {
    // figlet's rules set its lines across, and its text form writes the
    // font's characters, which the effects (working on dots) cannot turn.
    if (state_.setting != Setting::horizontal) {
      usage_error(_("muntal: options '--vertical' and '--font=%s' conflict: a FIGlet font's "
                    "lines are set across\n"),
                  echoed(choice.name.c_str()).c_str());
    }
    if (state_.effect_count > 0 && state_.output_format == OutputFormat::text) {
      usage_error(_("muntal: the effects work on dots, and the text form of the FIGlet font "
                    "'%s' writes its characters: choose a form of dots (--format=half, ansi, "
                    "html, svg, braille or quadrant)\n"),
                  echoed(choice.name.c_str()).c_str());
    }
    figlet_face_ = std::make_unique<FigletTypeface>(figlet_font_);
    const Typeface* fallback = &classic_typeface();
    if (!choice.fallback.empty() && choice.fallback != kClassicFontName) {
      FontChoice other = choice;
      other.name = choice.fallback;
      installed_ = std::make_unique<InstalledTypeface>(open_chosen_font(other));
      fallback = installed_.get();
    }
    FigletBannerSettings settings;
    const int own = figlet_font_->default_smush_mode();
    switch (state_.spacing) {
      case Spacing::font_default:
        settings.smush_mode = own;
        break;
      case Spacing::cell:
        settings.smush_mode = 0;
        break;
      case Spacing::proportional:
        settings.smush_mode = kLayoutKern;
        break;
      case Spacing::smush:
        settings.smush_mode = own | kLayoutSmush;
        break;
      case Spacing::overlap:
        settings.smush_mode = kLayoutSmush | choice.smush_rules;
        break;
    }
    settings.right_to_left =
        choice.direction < 0 ? figlet_font_->right_to_left() : choice.direction == 1;
    if (!choice.align_given || choice.align_by_direction) {
      state_.align = settings.right_to_left ? Align::right : Align::left;
    }
    settings.paragraph = choice.paragraph;
    settings.last_line_unended =
        words_given_ && (figlet_words_.empty() || figlet_words_.back() != '\n');
    settings.break_at_blanks = state_.wrap != Wrap::character;
    if (!choice.ym_roman_given) set_in_romanized(run_state_, false);
    // Text for a FIGlet font is typed today, in UTF-8: the classic Shift JIS
    // reading of the C locale is not taken unless an option chose it.
    if (!state_.encoding_chosen && state_.text_encoding == TextEncoding::sjis) {
      state_.text_encoding = TextEncoding::utf8;
    }
    parallel_off_ = true;
    figlet_banner_ =
        std::make_unique<FigletBanner>(state_, out_, *figlet_face_, *fallback, settings);
    sink_.to = figlet_banner_.get();
  }

  // --export-font: the chosen font, as muntal draws it, as a FIGlet or
  // TOIlet font on standard output; its characters those of --export-chars,
  // or all it draws (for a font of the machine, those among ASCII, Latin-1,
  // the Hangul letters and syllables and the classic font's symbols).
  void export_font(const LongOptionContext& context) {
    const FontChoice& choice = context.font;
    FigletExport settings;
    settings.toilet = context.export_form == "tlf";
    settings.ink = std::string(1, state_.banner_char);
    if (state_.text_encoding == TextEncoding::utf8) {
      int n =
          utf8_sequence_length(state_.banner_ink, static_cast<long>(sizeof state_.banner_ink) - 1);
      if (n > 0 && state_.banner_ink[n] == '\0') settings.ink.assign(state_.banner_ink, n);
    }
    if (!settings.toilet && settings.ink.size() != 1) {
      fatal_error(1,
                  _("muntal: the ink '%s' is not one byte, and a FIGlet font (flf) writes "
                    "every dot as one byte; use --export-font=tlf, whose dots are UTF-8\n"),
                  echoed(settings.ink.c_str()).c_str());
    }
    if (static_cast<unsigned char>(settings.ink[0]) <= ' ' || settings.ink == "\x7f") {
      fatal_error(1, _("muntal: the ink of a FIGlet font must be a visible character, not '%s'\n"),
                  echoed(settings.ink.c_str()).c_str());
    }
    std::vector<char32_t> characters;
    if (!context.export_chars.empty() &&
        !parse_character_ranges(context.export_chars, characters)) {
      usage_error(_("muntal: invalid value '%s' for --export-chars: ranges of characters such "
                    "as U+AC00-U+D7A3,A-Z,0x41\n"),
                  echoed(context.export_chars.c_str()).c_str());
    }
    const std::string name = choice.classic() ? std::string(kClassicFontName) : choice.name;
    settings.comments.push_back("The font '" + name + "', written by muntal " + kProgramVersion +
                                " (muntal --export-font=" + context.export_form + ").");
    if (figlet_font_) {
      std::string line;
      for (char c : figlet_font_->comments()) {
        if (c != '\n') {
          line += c;
          continue;
        }
        settings.comments.push_back(line);
        line.clear();
      }
      write_figlet_font(*figlet_font_, characters, settings, out_);
      return;
    }
    settings.full_width = spacing_chosen_ && state_.spacing == Spacing::cell;
    bool baekmuk = choice.classic();
    if (installed_) {
      settings.space_columns = installed_->space_width();
      settings.comments.push_back("Drawn from the font file " + installed_->file() +
                                  "; its licence applies to these glyphs.");
      std::string family = installed_->family();
      for (char& c : family) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string file = installed_->file();
      baekmuk =
          family.find("baekmuk") != std::string::npos || file.find("baekmuk") != std::string::npos;
    } else {
      settings.comments.push_back(
          "Hangul from Baekmuk Gulim 12; symbols, digits and Latin letters from Shinonome "
          "Gothic 12 (public domain).");
    }
    if (baekmuk) {
      settings.comments.push_back("");
      for (const char* const* line = kBaekmukNotice; *line != nullptr; ++line) {
        settings.comments.emplace_back(*line);
      }
    }
    if (characters.empty()) {
      for (char32_t c = 0x20; c < 0x7F; ++c) characters.push_back(c);
      if (installed_) {
        for (char32_t c = 0xA1; c <= 0xFF; ++c) characters.push_back(c);
      }
      for (char32_t c = 0x3131; c <= 0x318E; ++c) characters.push_back(c);
      for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) characters.push_back(c);
      for (int i = 0; i < kSymbolCount; ++i) characters.push_back(symbol_glyph_code_point(i));
    }
    // Fitting keeps muntal's proportional spacing: the glyphs trimmed to
    // their ink.
    std::unique_ptr<Typeface> trimmed;
    if (!settings.full_width && state_.spacing != Spacing::proportional) {
      trimmed = std::make_unique<ProportionalTypeface>(*typeface_);
    }
    write_figlet_font(trimmed ? *trimmed : *typeface_, characters, settings, out_);
  }

  // The spacing and wrap the options left to the font: cells for the classic
  // font, the font's own advances for the others; under a UTF-8 or EUC-KR
  // locale lines break between words for every font, else between characters
  // for the classic font (its classic bytes) and between words for the others.
  void settle_layout(OptionState& settings, bool classic) const {
    if (settings.spacing == Spacing::font_default) {
      settings.spacing = classic ? Spacing::cell : Spacing::proportional;
    }
    if (settings.wrap == Wrap::font_default) {
      const bool modern = environment_.locale_encoding != TextEncoding::sjis;
      settings.wrap = classic && !modern ? Wrap::character : Wrap::word;
    }
  }

  // The typeface `base` is seen through under the spacing: none for a font
  // that is shaped (the banner spaces its glyphs itself) or for the classic
  // font in cells.
  static std::unique_ptr<Typeface> spaced_typeface(const OptionState& settings,
                                                   const Typeface& base,
                                                   const InstalledTypeface* installed) {
    if (base.shaper() != nullptr) return nullptr;
    if (settings.spacing == Spacing::proportional) {
      return std::make_unique<ProportionalTypeface>(base);
    }
    if (installed != nullptr) return std::make_unique<CellTypeface>(base, installed->cell_width());
    return nullptr;
  }

  // --sample: "한글 Aa" in the font of one listing line, with the settings
  // of the options and the font's own spacing and wrap unless they chose.
  void draw_sample(const FontChoice& choice, const FontListing& listing) {
    if (listing.figlet) {
      draw_figlet_sample(listing);
      return;
    }
    OptionState settings = state_;
    const bool classic = listing.file == "(built in)";
    std::unique_ptr<InstalledTypeface> installed;
    if (!classic) {
      std::unique_ptr<InstalledFont> font = open_listed_font(choice, listing);
      if (!font) return;
      installed = std::make_unique<InstalledTypeface>(std::move(font));
    }
    const Typeface& base = classic ? static_cast<const Typeface&>(classic_typeface()) : *installed;
    // Smushing is a FIGlet font's: these fonts take it as proportional.
    if (settings.spacing == Spacing::smush || settings.spacing == Spacing::overlap) {
      settings.spacing = Spacing::proportional;
    }
    settle_layout(settings, classic);
    std::unique_ptr<Typeface> spaced = spaced_typeface(settings, base, installed.get());
    Banner banner(settings, out_, err_);
    banner.set_output_terminal(environment_.output_terminal);
    banner.set_typeface(spaced ? *spaced : base);
    auto emit = [&](TokenKind kind, const char* text, int index) {
      Token token;
      token.kind = kind;
      token.text = text;
      token.length = std::strlen(text);
      token.index = static_cast<int16_t>(index);
      banner.emit(token);
    };
    emit(TokenKind::syllable, "han", syllable_of_code_point(0xD55C));
    emit(TokenKind::syllable, "keul", syllable_of_code_point(0xAE00));
    emit(TokenKind::blank, " ", -1);
    emit(TokenKind::symbol, "A", lookup_symbol("A"));
    emit(TokenKind::symbol, "a", lookup_symbol("a"));
    emit(TokenKind::line_end, "\n", -1);
  }

  // The same for a FIGlet font: its own layout, the classic font for 한글.
  void draw_figlet_sample(const FontListing& listing) {
    std::string problem;
    std::shared_ptr<const FigletFont> font = FigletFont::open(listing.file, problem);
    if (!font) return;
    FigletTypeface face(font);
    FigletBannerSettings settings;
    settings.smush_mode = font->default_smush_mode();
    settings.right_to_left = font->right_to_left();
    OptionState options = state_;
    if (!choice_align_given_) options.align = settings.right_to_left ? Align::right : Align::left;
    if (!options.encoding_chosen) options.text_encoding = TextEncoding::utf8;
    FigletBanner banner(options, out_, face, classic_typeface(), settings);
    auto emit = [&](TokenKind kind, const char* text, int index) {
      Token token;
      token.kind = kind;
      token.text = text;
      token.length = std::strlen(text);
      token.index = static_cast<int16_t>(index);
      banner.emit(token);
    };
    emit(TokenKind::syllable, "han", syllable_of_code_point(0xD55C));
    emit(TokenKind::syllable, "keul", syllable_of_code_point(0xAE00));
    emit(TokenKind::blank, " ", -1);
    emit(TokenKind::plain, "Aa", -1);
    emit(TokenKind::line_end, "\n", -1);
    emit(TokenKind::end_of_input, "", -1);
  }

  // Joins free words with one blank. Words that would not fit are refused
  // rather than cut, so that nothing is drawn from a mangled text.
  void append_word(const char* word) {
    size_t separator = command_length_ > 0 ? 1 : 0;
    size_t length = std::strlen(word);
    // The words as figlet joins them: a blank between two, a line end after
    // an empty one.
    if (words_given_) figlet_words_ += last_word_empty_ ? '\n' : ' ';
    figlet_words_ += word;
    words_given_ = true;
    last_word_empty_ = length == 0;
    if (command_length_ + separator + length + 1 > kCommandTextCapacity) {
      fatal_error(1, "command text too long\n");
    }
    if (separator != 0) command_text_[command_length_++] = ' ';
    std::memcpy(command_text_ + command_length_, word, length + 1);
    command_length_ += static_cast<int>(length);
  }

  void read_input() {
    initial_format_ = state_.output_format;
    // What is drawn is written out whenever the input keeps the reader
    // waiting, so that a banner shows as soon as its line is there.
    struct Hook {
      Input& in;
      ~Hook() { in.set_wait_hook(nullptr); }
    } hook{in_};
    in_.set_wait_hook([this] {
      draw_batch();
      out_.flush();
    });
    for (;;) {
      int n = 0;
      if (parallel_allowed()) {
        // Lines up to one that must be handled in turn go in batches.
        if (!read_batches(n)) return;
      } else {
        n = read_in_turn();
        if (n < 0) return;
      }
      handle_line(n);
      // A terminal shows every line as it is drawn.
      if (environment_.output_terminal) out_.flush();
    }
  }

  // Reads one line into line_buffer_: its length without the line end, or
  // -1 at the end of the input.
  int read_in_turn() {
    ++run_state_.line_number;
    int n = read_line(in_, line_buffer_, kLineCapacity, run_state_.line_number);
    if (n < 0) return -1;
    bytes_read_ += n;
    return n > 0 ? strip_newline(line_buffer_, n) : 0;
  }

  // One line read in turn: drawn, or an option line applied.
  void handle_line(int n) {
    const char* p = skip_blanks(line_buffer_);
    if (!state_.option_lines || p == nullptr || p[0] != '/' || p[1] != '/') {
      // transliterate is read afresh: "notra" and "trans" lines switch
      // drawing for the lines after them.
      hint_reading(line_buffer_, n);
      scanner_.scan_counted_line(line_buffer_, n, state_.transliterate);
      return;
    }
    apply_option(state_, run_state_, p + 2, err_);
    // The drawers make their renderer for the form of the start; a form
    // changed on the way keeps every line with the one renderer.
    if (state_.output_format != initial_format_) parallel_off_ = true;
    // The mode after the option counts, so that a line which changes the
    // mode is itself handled under the new one.
    bool pass =
        state_.option_line_mode == OptionLineMode::pass_all ||
        (state_.option_line_mode == OptionLineMode::drop_listed && !is_listed_option(p + 2));
    if (pass) scanner_.scan_counted_line(line_buffer_, n, 0);
  }

  // Says once, at a terminal, that text which looks like UTF-8 Hangul is not
  // what the Shift JIS reading reads.
  void hint_reading(const char* text, int n) {
    if (!environment_.errors_terminal || reading_hinted_) return;
    if (!state_.transliterate || state_.text_encoding != TextEncoding::sjis) return;
    if (!is_utf8_hangul_text(text, static_cast<size_t>(n))) return;
    reading_hinted_ = true;
    write_message(err_, "%s", utf8_reading_hint());
  }

  // Whether the lines to come may be drawn in parallel: a line then draws the
  // same bytes whichever drawer draws it. The renderer and the scanner answer
  // for the settings (settings_allow_parallel_lines); small inputs are not
  // worth the threads, and a terminal is written line by line, which leaves
  // nothing to gain.
  bool parallel_allowed() const {
    if (parallel_off_ || environment_.line_drawers < 2 || environment_.output_terminal) {
      return false;
    }
    if (parallel_ && !parallel_->available()) return false;
    if (bytes_read_ < environment_.parallel_after) return false;
    return settings_allow_parallel_lines(state_, *typeface_);
  }

  bool is_option_line(const char* text) const {
    if (!state_.option_lines) return false;
    const char* p = skip_blanks(text);
    return p != nullptr && p[0] == '/' && p[1] == '/';
  }

  // Whether a line leaves the settings and the stretch as they were, so that
  // the lines after it start as they would after any other: not an option
  // line, and one that the scanner says keeps the stretch.
  bool ordinary_line(const char* text, int n) const {
    return !is_option_line(text) && line_keeps_stretch(state_, text, n);
  }

  // Reads lines in batches and has the line workers draw each batch, up to
  // the end of the input (false) or a line that is not ordinary (true), which
  // is left in line_buffer_ with its length in `n`. A read error or a line
  // too long ends the run only after the lines before it are drawn.
  bool read_batches(int& n) {
    if (!parallel_) {
      try {
        parallel_ = std::make_unique<ParallelLines>(
            environment_.line_drawers, DrawerSetup{environment_.output_terminal, typeface_},
            banner_);
        // The drawers draw only the body: its start comes first, from here.
        banner_.start_document();
      } catch (const std::bad_alloc&) {
        // No room for the batch: the lines are read and drawn in turn.
        parallel_off_ = true;
        n = read_in_turn();
        return n >= 0;
      }
    }
    parallel_->batch().clear();
    for (;;) {
      LineBatch& batch = parallel_->batch();
      ++run_state_.line_number;
      char* at = batch.room();
      int got = 0;
      try {
        got = read_line(in_, at, kLineCapacity, run_state_.line_number);
      } catch (const FatalError&) {
        std::exception_ptr error = std::current_exception();
        draw_batch();
        std::rethrow_exception(error);
      }
      if (got < 0) {
        draw_batch();
        return false;
      }
      bytes_read_ += got;
      n = got > 0 ? strip_newline(at, got) : 0;
      if (!ordinary_line(at, n)) {
        std::memcpy(line_buffer_, at, static_cast<size_t>(n) + 1);
        draw_batch();
        return true;
      }
      hint_reading(at, n);
      batch.add(n);
      if (batch.full()) parallel_->submit(state_, run_state_, scanner_, out_);
    }
  }

  // Draws and writes every line of the batches read so far; also when the
  // input keeps the reader waiting, part-way through a batch.
  void draw_batch() {
    if (parallel_) parallel_->finish(state_, run_state_, scanner_, out_);
  }

  Input& in_;
  Output& out_;
  Output& err_;
  const RunEnvironment& environment_;
  OptionState state_;   // what the user chose
  RunState run_state_;  // the line counter and the scanner's stretch
  // The typeface drawn with: the classic one or installed_, or either seen
  // through spaced_.
  std::unique_ptr<InstalledTypeface> installed_;
  std::unique_ptr<Typeface> spaced_;
  const Typeface* typeface_ = &classic_typeface();
  Banner banner_;
  // Where the scanner's tokens go: the banner, or a FIGlet font's banner.
  struct Sink final : TokenSink {
    explicit Sink(TokenSink& first) : to(&first) {}
    void emit(const Token& token) override { to->emit(token); }
    TokenSink* to;
  } sink_;
  bool spacing_chosen_ = false;      // --spacing or one of its letters was given
  bool choice_align_given_ = false;  // --align or -c, -l, -r (for the samples)
  std::shared_ptr<const FigletFont> figlet_font_;
  std::string figlet_words_;  // the free words as figlet joins them
  bool words_given_ = false;  // a free word was given, even an empty one
  bool last_word_empty_ = false;
  std::unique_ptr<FigletTypeface> figlet_face_;
  std::unique_ptr<FigletBanner> figlet_banner_;
  LineScanner scanner_;
  char command_text_[kCommandTextCapacity] = "";
  int command_length_ = 0;
  char line_buffer_[kLineCapacity] = "";
  bool reading_hinted_ = false;
  // Drawing in parallel.
  long bytes_read_ = 0;
  OutputFormat initial_format_ = OutputFormat::text;
  bool parallel_off_ = false;
  std::unique_ptr<ParallelLines> parallel_;  // made when lines are first drawn in parallel
};

// Writes the write error on `out` to `err`. A closed pipe reaches this only
// when SIGPIPE is ignored; otherwise the signal has already ended the run.
int report_write_error(const WriteError& e, Output& err) {
  write_message(err, _("muntal: write error: %s\n"), system_error_text(e.error));
  return 1;
}

}  // namespace

int run_program(int argc, const char* const* argv, Input& in, Output& out, Output& err,
                const RunEnvironment& environment) {
  err.ignore_write_errors();
  if (environment.processors == 1) out.write_from_this_thread();
  int status;
  // The message of the fatal error that ended the run, if one did; kept
  // without allocating, as memory may have run out.
  std::string fatal_text;
  const char* message = nullptr;
  try {
    try {
      // The run's buffers are large; keep them off the caller's stack.
      auto run = std::make_unique<Run>(in, out, err, environment);
      status = run->run(argc, argv);
    } catch (FatalError& e) {
      fatal_text.swap(e.message);
      message = fatal_text.c_str();
      status = e.status;
    } catch (const std::bad_alloc&) {
      message = "muntal: out of memory\n";
      status = 1;
    }
    // What was drawn before a fatal error still reaches standard output, and
    // before the message, so that the message follows the output it is about.
    // Should that fail, the write error is the one message.
    out.flush();
  } catch (const WriteError& e) {
    return report_write_error(e, err);
  }
  if (message != nullptr) write_message(err, "%s", message);
  err.flush();  // traces still buffered; errors there are ignored
  // A run whose messages (the help, a note, the traces) could not all be
  // written has failed, as coreutils' programs fail then, though there is
  // nowhere left to say so.
  if (status == 0 && err.failure() != 0) status = 1;
  return status;
}

}  // namespace muntal
