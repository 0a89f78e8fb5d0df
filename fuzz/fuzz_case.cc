// Splits a case into words and input and runs run_program on in-memory streams.
#include "fuzz/fuzz_case.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/output.h"
#include "driver/input.h"
#include "driver/program.h"

namespace muntal {

namespace {

// A memory-backed descriptor holding `bytes`, read from its start.
int descriptor_of(std::string_view bytes) {
  int fd = memfd_create("muntal-fuzz-input", 0);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return fd;
}

}  // namespace

FuzzResult run_fuzz_case(std::string_view data, size_t read_chunk) {
  std::vector<std::string> words;
  std::string_view input = data;
  size_t nul = data.find('\0');
  if (nul != std::string_view::npos) {
    std::string_view head = data.substr(0, nul);
    input = data.substr(nul + 1);
    while (static_cast<int>(words.size()) < kFuzzMaxWords) {
      size_t end = head.find('\n');
      words.emplace_back(head.substr(0, end));
      if (end == std::string_view::npos) break;
      head.remove_prefix(end + 1);
    }
  }
  std::vector<const char*> argv;
  argv.push_back("muntal");
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);

  FuzzResult result;
  int fd = read_chunk > 0 ? descriptor_of(input) : -1;
  {
    std::unique_ptr<Input> in =
        fd >= 0 ? std::make_unique<Input>(fd, read_chunk) : std::make_unique<Input>(input);
    Output out(&result.out);
    Output err(&result.err);
    result.status = run_program(static_cast<int>(argv.size()) - 1, argv.data(), *in, out, err);
  }
  if (fd >= 0) close(fd);
  return result;
}

std::string check_fuzz_result(const FuzzResult& result) {
  if (result.status != 0 && result.status != 1) {
    return "exit status " + std::to_string(result.status);
  }
  if (result.status == 1 && result.err.empty()) return "status 1 without a message";
  return {};
}

std::string compare_fuzz_results(const FuzzResult& from_memory, const FuzzResult& from_fd) {
  if (from_memory.status != from_fd.status) return "the exit status depends on the read size";
  if (from_memory.out != from_fd.out) return "standard output depends on the read size";
  if (from_memory.err != from_fd.err) return "standard error depends on the read size";
  return {};
}

}  // namespace muntal
