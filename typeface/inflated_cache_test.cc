// The cache of inflated fonts: an entry read back whole for the file it was
// made from, private to the user; and every entry or folder that must not be
// trusted (stale, damaged, a symbolic link, open to others, unwritable)
// ignored.
#include "typeface/inflated_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace muntal {
namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

void write_whole(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct stat status_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

class InflatedCache : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = testing::TempDir() + "inflated-cache-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    folder_ = dir_ + "cache/muntal";
    source_ = dir_ + "font.pcf.gz";
    write_whole(source_, "the gzipped bytes");
    // Bytes of every length around the checksum's blocks of 32.
    for (int i = 0; i < 1000; ++i) font_ += static_cast<char>(i * 7 + i / 13);
  }
  bool write() {
    return write_inflated_cache(folder_, source_, status_of(source_),
                                reinterpret_cast<const unsigned char*>(font_.data()), font_.size());
  }
  // The cached bytes, or "(none)".
  std::string read() {
    CachedFont cached;
    if (!read_inflated_cache(folder_, source_, status_of(source_), cached)) return "(none)";
    return std::string(reinterpret_cast<const char*>(cached.data()), cached.size());
  }
  std::string entry() const { return inflated_cache_file(folder_, source_); }

  std::string dir_, folder_, source_, font_;
};

TEST_F(InflatedCache, AnEntryIsReadBackWholeAndPrivate) {
  EXPECT_EQ(read(), "(none)");
  ASSERT_TRUE(write());
  EXPECT_EQ(read(), font_);
  EXPECT_EQ(status_of(entry()).st_mode & 0777, 0600u);
  EXPECT_EQ(status_of(folder_).st_mode & 0777, 0700u);
  EXPECT_EQ(status_of(folder_ + "/inflated").st_mode & 0777, 0700u);
  // The same file by a relative path is the same entry.
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  EXPECT_EQ(inflated_cache_file(folder_, "font.pcf.gz"), entry());
  CachedFont cached;
  EXPECT_TRUE(read_inflated_cache(folder_, "font.pcf.gz", status_of(source_), cached));
  ASSERT_EQ(::chdir(here), 0);
  // Moved, the value keeps its bytes.
  CachedFont moved = std::move(cached);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), moved.size()), font_);
  EXPECT_TRUE(cached.empty());
  // Every length checks out, none equal to the next.
  for (size_t n : {0, 1, 31, 32, 33, 64, 999}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(font_.data());
    EXPECT_NE(inflated_checksum(bytes, n), inflated_checksum(bytes, n + 1)) << n;
  }
}

// An entry for another file, or damaged in any way, is never used; written
// again, it is.
TEST_F(InflatedCache, StaleOrDamagedEntriesAreIgnored) {
  struct Case {
    const char* what;
    std::function<void(InflatedCache&)> spoil;
  } cases[] = {
      {"the font file rewritten with other bytes of the same length",
       [](InflatedCache& t) {
         ::usleep(20000);
         write_whole(t.source_, "THE GZIPPED BYTES");
       }},
      {"the font file replaced by another",
       [](InflatedCache& t) {
         write_whole(t.source_ + ".new", read_whole(t.source_));
         ASSERT_EQ(::rename((t.source_ + ".new").c_str(), t.source_.c_str()), 0);
       }},
      {"cut short", [](InflatedCache& t) { ASSERT_EQ(::truncate(t.entry().c_str(), 900), 0); }},
      {"one byte more",
       [](InflatedCache& t) { write_whole(t.entry(), read_whole(t.entry()) + "x"); }},
      {"empty", [](InflatedCache& t) { write_whole(t.entry(), ""); }},
      {"a byte of the font changed",
       [](InflatedCache& t) {
         std::string bytes = read_whole(t.entry());
         bytes[bytes.size() - 500] ^= 1;
         write_whole(t.entry(), bytes);
       }},
      {"a byte of the header changed",
       [](InflatedCache& t) {
         std::string bytes = read_whole(t.entry());
         bytes[3] ^= 0x20;
         write_whole(t.entry(), bytes);
       }},
      {"the length it claims changed",
       [](InflatedCache& t) {
         std::string bytes = read_whole(t.entry());
         bytes[24] ^= 1;
         write_whole(t.entry(), bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_TRUE(write());
    ASSERT_EQ(read(), font_);
    c.spoil(*this);
    EXPECT_EQ(read(), "(none)");
    ASSERT_TRUE(write());
    EXPECT_EQ(read(), font_);
  }
}

// Symbolic links are not followed, folders open to others not used, and a
// cache that cannot be written is left alone.
TEST_F(InflatedCache, UntrustedOrUnwritableFoldersAreNotUsed) {
  ASSERT_TRUE(write());
  const std::string elsewhere = dir_ + "elsewhere";
  ASSERT_EQ(::rename(entry().c_str(), elsewhere.c_str()), 0);
  // The entry a symbolic link to a good entry: not read, and not written
  // through.
  ASSERT_EQ(::symlink(elsewhere.c_str(), entry().c_str()), 0);
  EXPECT_EQ(read(), "(none)");
  write();
  EXPECT_EQ(read(), font_);  // a new entry in the link's place
  struct stat st;
  ASSERT_EQ(::lstat(entry().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  // The cache's folder a symbolic link: not used.
  ASSERT_EQ(std::system(("mv '" + folder_ + "/inflated' '" + dir_ + "real' && ln -s '" + dir_ +
                         "real' '" + folder_ + "/inflated'")
                            .c_str()),
            0);
  EXPECT_EQ(read(), "(none)");
  EXPECT_FALSE(write());
  ASSERT_EQ(std::system(("rm '" + folder_ + "/inflated' && mv '" + dir_ + "real' '" + folder_ +
                         "/inflated'")
                            .c_str()),
            0);
  EXPECT_EQ(read(), font_);

  // Writable by others: not used.
  ASSERT_EQ(::chmod((folder_ + "/inflated").c_str(), 0777), 0);
  EXPECT_EQ(read(), "(none)");
  EXPECT_FALSE(write());
  ASSERT_EQ(::chmod((folder_ + "/inflated").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0722), 0);
  EXPECT_EQ(read(), "(none)");
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
  EXPECT_EQ(read(), font_);

  // A folder that cannot be made (a file in the way), a relative folder.
  write_whole(dir_ + "file", "");
  folder_ = dir_ + "file/muntal";
  EXPECT_FALSE(write());
  EXPECT_EQ(read(), "(none)");
  folder_ = "relative/muntal";
  EXPECT_FALSE(write());
  EXPECT_EQ(read(), "(none)");
}

}  // namespace
}  // namespace muntal
