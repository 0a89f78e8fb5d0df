// muntal_run against run_in_process: the same words and input give the same
// bytes and status through the C interface, whatever the words and input hold.
#include "driver/api.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banner/char_width.h"
#include "driver/testing/run_in_process.h"

namespace muntal {
namespace {

// Runs the same words and input through the C interface and through run_in_process, then compares
// status, output and errors. Words travel as one block of NUL-ended strings, built by join_words,
// and run_api copies what the result holds into a RunResult before ResultPtr frees it, because the
// pointers it reads end with the result. The other tests cover the forms a word block may take,
// null arguments, settings left over between calls and the columns of single characters.
struct ResultDeleter {
  void operator()(MuntalResult* r) const { muntal_result_free(r); }
};
using ResultPtr = std::unique_ptr<MuntalResult, ResultDeleter>;

// The words as the API takes them: each ended by a NUL.
std::string join_words(const std::vector<std::string>& words) {
  std::string joined;
  // Adds the character '\0'; the literal "\0" would add nothing. {"-utf8", ""} becomes 5 + 1 + 0 +
  // 1 = 7 bytes.
  for (const std::string& w : words) joined += w + '\0';
  return joined;
}

RunResult run_api(const std::string& words, const std::string& input) {
  ResultPtr r(muntal_run(words.data(), words.size(), input.data(), input.size()));
  EXPECT_NE(r, nullptr);
  // EXPECT_NE records a failure but goes on, so a null result has to leave here before it is read.
  if (r == nullptr) return {};
  const char* out = muntal_result_output(r.get());
  const char* err = muntal_result_errors(r.get());
  EXPECT_EQ(out[muntal_result_output_size(r.get())], '\0');
  EXPECT_EQ(err[muntal_result_errors_size(r.get())], '\0');
  // The sizes are passed on so that NUL bytes inside the output survive the copy, and the copy is
  // made while r still owns the bytes.
  return {muntal_result_status(r.get()), std::string(out, muntal_result_output_size(r.get())),
          std::string(err, muntal_result_errors_size(r.get()))};
}

TEST(Api, SameBytesAsTheProgramRun) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string input;
  } cases[] = {
      {"no words, no input", {}, ""},
      {"YM-Roman lines", {}, "an-nyeong-ha-se-yo\nSeoul 2026\n"},
      {"no final newline", {}, "han-geul"},
      {"Hangul in UTF-8", {"-utf8"}, "안녕하세요\n한글 Seoul\n"},
      {"half height, wide ink", {"-utf8", "-banh", "-banc=█"}, "한글\nhan-geul\n"},
      {"width and ink", {"-banw=40", "-banc=#"}, "sarang hae-yo\n"},
      {"Latin kept Latin", {"-utf8", "-outym"}, "USA ]han[ 2026\n"},
      {"option lines in the input", {"-utf8"}, "han\n//banc=*\ngeul\n//notra\nplain\n"},
      {"free words instead of the input", {"-utf8", "han-geul", "한글"}, "ignored\n"},
      {"an empty word", {"-utf8", "", "han"}, ""},
      {"bytes of every kind",
       {"-utf8"},
       std::string("a\0b\r\n\xff\xc3 \x1a"
                   "after",
                   12)},
      {"fatal error keeps what was drawn", {"-utf8"}, "han\n//banw=2\ngeul\n"},
      {"unknown option", {"-zzz"}, "han\n"},
      {"help", {"-?"}, ""},
      {"long help", {"--help"}, ""},
      {"version", {"--version"}, ""},
      {"a line too long", {}, std::string(9000, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> args;
    // These pointers borrow from c.words, which outlives the run.
    for (const std::string& w : c.words) args.push_back(w.c_str());
    RunResult want = run_in_process(args, c.input);
    RunResult got = run_api(join_words(c.words), c.input);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
  }
}

TEST(Api, WordListForms) {
  RunResult want = run_in_process({"-utf8", "-banc=#"}, "han\n");
  // The last NUL may be left out.
  EXPECT_EQ(run_api(std::string("-utf8\0-banc=#", 13), "han\n").out, want.out);
  // Two NULs make an empty word between them, which joins the free words with
  // one more blank.
  RunResult empty_word = run_api(std::string("-notra\0a\0\0b\0", 12), "");
  EXPECT_EQ(empty_word.out, "a  b\n");
  EXPECT_EQ(empty_word.out, run_in_process({"-notra", "a", "", "b"}, "").out);
}

TEST(Api, NullPointersAreEmpty) {
  ResultPtr r(muntal_run(nullptr, 0, nullptr, 0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(muntal_result_status(r.get()), 0);
  EXPECT_EQ(muntal_result_output_size(r.get()), 0u);
  // An empty output is still a readable string, not a null pointer.
  EXPECT_STREQ(muntal_result_output(r.get()), "");
  EXPECT_EQ(muntal_result_errors_size(r.get()), 0u);
  muntal_result_free(nullptr);
}

TEST(Api, EachCallStartsFromTheDefaults) {
  std::string text = "han\n";
  RunResult first = run_api("", text);
  // Changes the ink both by a word and by an option line in the input, so that a setting kept from
  // either source would show in the third run.
  RunResult changed = run_api(join_words({"-banc=#", "-banw=20"}), "//banc=*\n" + text);
  RunResult again = run_api("", text);
  // Without this check the next one could pass merely because the options had no effect.
  EXPECT_NE(changed.out, first.out);
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(again.status, 0);
}

TEST(Api, CharColumnsAsTheBannerCountsThem) {
  for (unsigned long code : {0x41ul, 0xD55Cul, 0x0301ul, 0x2603ul, 0xFF21ul, 0x1F600ul}) {
    EXPECT_EQ(muntal_char_columns(code), char_columns(static_cast<uint32_t>(code))) << code;
  }
  // Fixed values as well, since the loop would also pass if both functions gave the same wrong
  // count.
  EXPECT_EQ(muntal_char_columns(0xD55C), 2);  // 한
  EXPECT_EQ(muntal_char_columns(0x0301), 0);  // combining acute
}

}  // namespace
}  // namespace muntal
