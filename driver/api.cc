// The C interface of include/muntal/muntal.h: settings kept as the long-option
// words that set them, each checked by a run of the program over no input;
// drawing as one run_program call with the text as its standard input, in
// memory streams, from the program's defaults with the UTF-8 reading. Nothing
// here reads or writes the process's streams, and every run has its own state,
// so separate handles draw on separate threads at once.
#include "driver/api.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banner/char_width.h"
#include "base/output.h"
#include "base/text.h"
#include "driver/diagnostics.h"
#include "driver/environment.h"
#include "driver/input.h"
#include "driver/long_options.h"
#include "driver/program.h"
#include "driver/translation.h"

// Belongs to the caller from muntal_run until muntal_result_free. The text pointers handed out
// point into these strings and end with it.
struct MuntalResult {
  int status = 0;
  std::string output;
  std::string errors;
};

struct MuntalSettings {
  // The options set, in order, as (name, "--name[=value]"); a name set again
  // moves to the end with its new value.
  std::vector<std::pair<std::string, std::string>> words;
  std::string error;  // of the last muntal_set
  // $MUNTAL_FONT_PATH as it was when the settings were made, as the program
  // reads it at its start.
  std::string font_path;
  bool has_font_path = false;
};

namespace muntal {
namespace {

// The words of a NUL-separated list, each NUL-terminated in `storage`.
std::vector<const char*> split_words(const char* words, size_t size, std::string& storage) {
  // A null list counts as empty whatever its size. The pointers collected below point into
  // storage, so it must stay unchanged and outlive the vector.
  storage.assign(words != nullptr ? words : "", words != nullptr ? size : 0);
  std::vector<const char*> argv{"muntal"};
  size_t start = 0;
  while (start < storage.size()) {
    size_t end = storage.find('\0', start);
    // The last word may lack its NUL, as c_str() supplies one. A trailing NUL adds no word, but
    // two in a row give an empty one.
    if (end == std::string::npos) end = storage.size();
    argv.push_back(storage.c_str() + start);
    start = end + 1;
  }
  argv.push_back(nullptr);
  return argv;
}

// One run of the program over memory.
int run_in_memory(const std::vector<const char*>& argv, std::string_view input,
                  const RunEnvironment& environment, MuntalResult& result) {
  Input in(input);
  Output out(&result.output);
  Output err(&result.errors);
  int status =
      run_program(static_cast<int>(argv.size() - 1), argv.data(), in, out, err, environment);
  out.flush();
  err.flush();
  return status;
}

// What the library's runs take from outside: the UTF-8 reading, no
// terminal, every line drawn on the calling thread.
RunEnvironment library_environment(const MuntalSettings& settings) {
  RunEnvironment environment;
  environment.locale_encoding = TextEncoding::utf8;
  environment.line_drawers = 1;
  environment.font_path = settings.has_font_path ? settings.font_path.c_str() : nullptr;
  return environment;
}

// The argument vector of the settings' words, `extra` after them if given.
std::vector<const char*> settings_argv(const MuntalSettings& settings,
                                       const std::string* extra = nullptr) {
  std::vector<const char*> argv{"muntal"};
  for (const auto& [name, word] : settings.words) argv.push_back(word.c_str());
  if (extra != nullptr) argv.push_back(extra->c_str());
  argv.push_back(nullptr);
  return argv;
}

// Whether `text` is well-formed UTF-8 without control characters but the tab.
bool is_utf8_text(const char* text) {
  const long length = static_cast<long>(std::strlen(text));
  for (long i = 0; i < length;) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
      ++i;
      continue;
    }
    const int n = utf8_sequence_length(text + i, length - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// `format` (translated) with its one "%s" replaced by `value`.
std::string filled(const char* format, const std::string& value) {
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The options that act on the program instead of setting how it draws.
bool command_line_only(std::string_view name) {
  return name == "help" || name == "version" || name == "list-fonts" || name == "sample";
}

int set_option(MuntalSettings& settings, const char* name, const char* value) {
  settings.error.clear();
  const std::string shown = echoed(name);
  if (name[0] == '\0' || name[0] == '-' || std::strchr(name, '=') != nullptr ||
      !is_utf8_text(name)) {
    settings.error = filled(_("muntal: '%s' is not the name of an option\n"), shown);
    return MUNTAL_INVALID;
  }
  const size_t length = std::strlen(name);
  if (find_long_option(name, length) != nullptr && command_line_only(name)) {
    settings.error = filled(_("muntal: option '--%s' is for the command line only\n"), shown);
    return MUNTAL_INVALID;
  }
  if (value != nullptr && !is_utf8_text(value)) {
    settings.error = filled(_("muntal: the value for '--%s' is not UTF-8 text\n"), shown);
    return MUNTAL_INVALID;
  }
  std::string word = std::string("--") + name;
  if (value != nullptr) word += std::string("=") + value;
  // The program checks the words together, this one last in place of any
  // earlier value of the same option.
  MuntalSettings candidate;
  candidate.has_font_path = settings.has_font_path;
  candidate.font_path = settings.font_path;
  for (const auto& entry : settings.words) {
    if (entry.first != name) candidate.words.push_back(entry);
  }
  MuntalResult run;
  const int status =
      run_in_memory(settings_argv(candidate, &word), {}, library_environment(candidate), run);
  if (status != 0) {
    settings.error = run.errors.empty() ? std::string("muntal: error\n") : run.errors;
    return find_long_option(name, length) != nullptr ? MUNTAL_ERROR : MUNTAL_INVALID;
  }
  candidate.words.emplace_back(name, std::move(word));
  settings.words = std::move(candidate.words);
  return MUNTAL_OK;
}

MuntalResult* failed(int status, const char* message) {
  auto* result = new MuntalResult;
  result->status = status;
  result->errors = message;
  return result;
}

}  // namespace
}  // namespace muntal

extern "C" const char* muntal_version(void) {
  return MUNTAL_VERSION;
}

extern "C" MuntalSettings* muntal_settings_new(void) {
  try {
    auto settings = std::make_unique<MuntalSettings>();
    if (const char* path = std::getenv("MUNTAL_FONT_PATH")) {
      settings->font_path = path;
      settings->has_font_path = true;
    }
    return settings.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" MuntalSettings* muntal_settings_copy(const MuntalSettings* settings) {
  if (settings == nullptr) return nullptr;
  try {
    return new MuntalSettings(*settings);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" void muntal_settings_free(MuntalSettings* settings) {
  delete settings;
}

extern "C" int muntal_set(MuntalSettings* settings, const char* name, const char* value) {
  if (settings == nullptr) return MUNTAL_INVALID;
  try {
    if (name == nullptr) {
      settings->error = _("muntal: no option name given\n");
      return MUNTAL_INVALID;
    }
    return muntal::set_option(*settings, name, value);
  } catch (const std::bad_alloc&) {
    settings->error.clear();
    return MUNTAL_NO_MEMORY;
  }
}

extern "C" const char* muntal_settings_error(const MuntalSettings* settings) {
  return settings != nullptr ? settings->error.c_str() : "";
}

extern "C" void muntal_settings_reset(MuntalSettings* settings) {
  if (settings == nullptr) return;
  settings->words.clear();
  settings->error.clear();
}

extern "C" int muntal_draw(const MuntalSettings* settings, const char* text, size_t length,
                           MuntalResult** result) {
  if (result != nullptr) *result = nullptr;
  try {
    std::unique_ptr<MuntalResult> drawn;
    if (settings == nullptr) {
      drawn.reset(muntal::failed(MUNTAL_INVALID, _("muntal: no settings given\n")));
    } else if (text == nullptr && length != 0) {
      drawn.reset(muntal::failed(MUNTAL_INVALID, _("muntal: no text given\n")));
    } else if (length > MUNTAL_MAX_TEXT_BYTES) {
      drawn.reset(muntal::failed(MUNTAL_INVALID, _("muntal: the text is too long to draw in "
                                                   "memory (more than 256 MiB)\n")));
    } else {
      drawn = std::make_unique<MuntalResult>();
      const std::string_view input = text != nullptr ? std::string_view(text, length) : "";
      drawn->status = muntal::run_in_memory(muntal::settings_argv(*settings), input,
                                            muntal::library_environment(*settings), *drawn);
      if (drawn->status != 0) drawn->status = MUNTAL_ERROR;
    }
    const int status = drawn->status;
    if (result != nullptr) *result = drawn.release();
    return status;
  } catch (const std::bad_alloc&) {
    return MUNTAL_NO_MEMORY;
  }
}

extern "C" MuntalResult* muntal_run(const char* words, size_t words_size, const char* input,
                                    size_t input_size) {
  try {
    auto result = std::make_unique<MuntalResult>();
    if ((words == nullptr && words_size != 0) || (input == nullptr && input_size != 0) ||
        words_size > MUNTAL_MAX_TEXT_BYTES || input_size > MUNTAL_MAX_TEXT_BYTES) {
      result->status = MUNTAL_INVALID;
      result->errors = _("muntal: the words or the input are missing or too long\n");
      return result.release();
    }
    std::string storage;
    std::vector<const char*> argv = muntal::split_words(words, words_size, storage);
    muntal::RunEnvironment environment;
    result->status = muntal::run_in_memory(
        argv, input != nullptr ? std::string_view(input, input_size) : std::string_view(),
        environment, *result);
    return result.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" int muntal_result_status(const MuntalResult* result) {
  return result != nullptr ? result->status : MUNTAL_INVALID;
}

extern "C" const char* muntal_result_output(const MuntalResult* result) {
  return result != nullptr ? result->output.c_str() : "";
}

extern "C" size_t muntal_result_output_size(const MuntalResult* result) {
  return result != nullptr ? result->output.size() : 0;
}

extern "C" const char* muntal_result_errors(const MuntalResult* result) {
  return result != nullptr ? result->errors.c_str() : "";
}

extern "C" size_t muntal_result_errors_size(const MuntalResult* result) {
  return result != nullptr ? result->errors.size() : 0;
}

extern "C" void muntal_result_free(MuntalResult* result) {
  delete result;
}

extern "C" int muntal_char_columns(unsigned long code) {
  // The range is checked before narrowing: where unsigned long has 64 bits, 0x100000041 would
  // otherwise be measured as 0x41.
  return code > 0x10FFFF ? 1 : muntal::char_columns(static_cast<uint32_t>(code));
}
