// muntal-lists: writes the lists made from the program's tables into the
// source tree (--write DIR), or checks that they are as made (--check DIR:
// exit status 1 and the files that differ). See driver/lists.h.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/lists.h"

namespace {

// Reads bytes as they are, without changing line ends, so that main can compare the file with the
// made text exactly. When the file cannot be opened, text stays as the caller passed it.
bool read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "--write") != 0 && std::strcmp(argv[1], "--check") != 0)) {
    std::fprintf(stderr, "usage: muntal-lists --write|--check SOURCE_DIR\n");
    return 2;
  }
  const bool write = std::strcmp(argv[1], "--write") == 0;
  const std::string root = argv[2];
  // One problem does not stop the run: the loop goes on, and a single run reports every list that
  // fails or differs.
  int status = 0;
  for (const muntal::MadeList& list : muntal::made_lists()) {
    const std::string path = root + "/" + list.path;
    std::string text;
    // The file is read afresh for each list, so two blocks of one file written in the same run
    // both stay. A file that is a list as a whole may be missing: text is then empty, and --write
    // creates the file.
    if (!read(path, text) && list.name != nullptr) {
      std::fprintf(stderr, "muntal-lists: cannot read %s\n", path.c_str());
      status = 1;
      continue;
    }
    std::string made;
    if (list.name == nullptr) {
      made = list.make(root);
    } else {
      std::optional<std::string> replaced = muntal::with_block(text, list.name, list.make(root));
      if (!replaced) {
        std::fprintf(stderr, "muntal-lists: %s has no block \"%s\"\n", path.c_str(), list.name);
        status = 1;
        continue;
      }
      made = *replaced;
    }
    // A list that is already as made is left alone in either mode, so --write does not touch the
    // file's modification time.
    if (made == text) continue;
    if (write) {
      std::ofstream out(path, std::ios::binary);
      out << made;
      if (!out) {
        std::fprintf(stderr, "muntal-lists: cannot write %s\n", path.c_str());
        status = 1;
      }
    } else {
      std::fprintf(stderr,
                   "muntal-lists: %s%s%s is not as the tables make it; cmake --build build "
                   "--target lists writes it\n",
                   list.path, list.name != nullptr ? ": " : "",
                   list.name != nullptr ? list.name : "");
      status = 1;
    }
  }
  return status;
}
