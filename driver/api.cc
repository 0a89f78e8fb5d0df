// muntal_run and its result: splits the word list into an argument vector,
// wires in-memory streams to one run_program call and keeps what it wrote.
#include "driver/api.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "banner/char_width.h"
#include "base/output.h"
#include "driver/input.h"
#include "driver/program.h"

// Belongs to the caller from muntal_run until muntal_result_free. The text pointers handed out
// point into these strings and end with it.
struct MuntalResult {
  int status = 0;
  std::string output;
  std::string errors;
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

}  // namespace
}  // namespace muntal

extern "C" MuntalResult* muntal_run(const char* words, size_t words_size, const char* input,
                                    size_t input_size) {
  try {
    auto result = std::make_unique<MuntalResult>();
    std::string storage;
    std::vector<const char*> argv = muntal::split_words(words, words_size, storage);
    muntal::Input in(input != nullptr ? std::string_view(input, input_size) : std::string_view());
    {
      // The streams write into the result's strings, so this scope ends them before the result is
      // handed over.
      muntal::Output out(&result->output);
      muntal::Output err(&result->errors);
      // The count leaves out the closing null pointer: one word makes a vector of three and a
      // count of 2.
      result->status =
          muntal::run_program(static_cast<int>(argv.size() - 1), argv.data(), in, out, err);
    }
    return result.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" int muntal_result_status(const MuntalResult* result) {
  return result->status;
}

extern "C" const char* muntal_result_output(const MuntalResult* result) {
  return result->output.c_str();
}

extern "C" size_t muntal_result_output_size(const MuntalResult* result) {
  return result->output.size();
}

extern "C" const char* muntal_result_errors(const MuntalResult* result) {
  return result->errors.c_str();
}

extern "C" size_t muntal_result_errors_size(const MuntalResult* result) {
  return result->errors.size();
}

extern "C" void muntal_result_free(MuntalResult* result) {
  delete result;
}

extern "C" int muntal_char_columns(unsigned long code) {
  // The range is checked before narrowing: where unsigned long has 64 bits, 0x100000041 would
  // otherwise be measured as 0x41.
  return code > 0x10FFFF ? 1 : muntal::char_columns(static_cast<uint32_t>(code));
}
