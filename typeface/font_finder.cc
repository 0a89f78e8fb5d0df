// Font names to font files: the folder scan, the name comparisons, the
// suggestions for a name that matches nothing.
#include "typeface/font_finder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace muntal {

namespace {

// Leads a font name to a file by listing folders and matching file name endings, and ranks near
// names when a name matches nothing. The two stem functions decide which directory entries count
// as fonts, and one shared scan serves both kinds, with a key function saying which stems are the
// same font. The order of the folders is the order of preference throughout. The FIGlet lookup
// does not scan: it builds candidate paths and accepts the first whose leading bytes fit. No state
// is kept between calls, so every call reads the folders anew.
constexpr std::string_view kFontExtensions[] = {".pcf.gz", ".pcf", ".bdf.gz", ".bdf",
                                                ".ttf",    ".otf", ".ttc",    ".otc"};

// The stem of a font file's name, or empty when it is not one.
std::string font_stem(std::string_view file) {
  for (std::string_view extension : kFontExtensions) {
    // Strictly longer, so a file called just ".ttf" has no stem. The comparison ignores case:
    // "Fixed.TTF" gives "Fixed".
    if (file.size() > extension.size() &&
        same_family_name(file.substr(file.size() - extension.size()), extension)) {
      return std::string(file.substr(0, file.size() - extension.size()));
    }
  }
  return {};
}

constexpr std::string_view kFigletExtensions[] = {".flf", ".tlf"};

std::string figlet_stem(std::string_view file) {
  for (std::string_view extension : kFigletExtensions) {
    // Unlike font_stem, this compares exactly: "big.flf" gives "big", but "big.FLF" gives nothing.
    if (file.size() > extension.size() &&
        file.substr(file.size() - extension.size()) == extension) {
      return std::string(file.substr(0, file.size() - extension.size()));
    }
  }
  return {};
}

// Whether the file at `path` begins as a FIGlet font or a zip archive.
bool begins_as_figlet_font(const std::string& path) {
  // Only a regular file: opening a FIFO would wait for a writer for ever.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[5] = {};
  size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::string_view bytes(head, got);
  // `bytes` holds only what was read, so an empty or short file matches nothing. For a zip archive
  // only the signature is checked, not what it contains.
  return bytes == "flf2a" || bytes == "tlf2a" || bytes.starts_with("PK\3\4");
}

// Lower case, blanks left out.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '\t') continue;
    // Only ASCII letters are folded; the bytes of UTF-8 letters pass unchanged, so "É" and "é"
    // stay different.
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Levenshtein distance in a single row: after round i, row[j] is the cost of turning the first i
// bytes of `a` into the first j of `b`. "fixd" to "fixed" gives 1. It counts bytes, so one wrong
// non-ASCII letter can cost more than 1.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The value from the round before must be saved before row[j] is overwritten: it is the
      // diagonal of the next column.
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The fonts of `folders` whose file names `stem_of` gives a stem, each
// folder's in the order of their stems; a stem whose `key_of` an earlier one
// had is left out, so the first folder that has a font wins.
template <typename StemOf, typename KeyOf>
std::vector<FolderFont> fonts_in_folders(const std::vector<std::string>& folders, StemOf stem_of,
                                         KeyOf key_of) {
  std::vector<FolderFont> fonts;
  std::set<std::string> seen;
  for (const std::string& folder : folders) {
    DIR* dir = opendir(folder.c_str());
    // A folder that is missing or unreadable is skipped, not reported.
    if (dir == nullptr) continue;
    std::vector<FolderFont> here;
    while (const dirent* entry = readdir(dir)) {
      std::string stem = stem_of(entry->d_name);
      if (stem.empty()) continue;
      std::string path = folder;
      if (path.empty() || path.back() != '/') path += '/';
      here.push_back({stem, path + entry->d_name});
    }
    closedir(dir);
    // readdir promises no order. Sorting also settles which of two stems with one key wins: with
    // folded keys, "Fixed" comes before "fixed" and is kept.
    std::sort(here.begin(), here.end(),
              [](const FolderFont& a, const FolderFont& b) { return a.stem < b.stem; });
    for (FolderFont& font : here) {
      if (seen.insert(key_of(font.stem)).second) fonts.push_back(std::move(font));
    }
  }
  return fonts;
}

}  // namespace

bool names_a_file(std::string_view name) {
  return name.find('/') != std::string_view::npos || !font_stem(name).empty() ||
         !figlet_stem(name).empty();
}

std::vector<FolderFont> figlet_folder_fonts(const std::vector<std::string>& folders) {
  return fonts_in_folders(
      folders, [](const char* file) { return figlet_stem(file); },
      [](const std::string& stem) { return stem; });
}

std::string find_figlet_font(const std::string& name, const std::vector<std::string>& folders) {
  if (name.empty()) return {};
  // A name with a "/" is tried only as that path. A bare "big.flf" is tried in the current
  // directory first, then in the folders.
  if (name.find('/') != std::string::npos || !figlet_stem(name).empty()) {
    if (begins_as_figlet_font(name)) return name;
    if (name.find('/') != std::string::npos) return {};
  }
  for (const std::string& folder : folders) {
    // Both extensions are tried before the next folder, so a .tlf in an earlier folder beats a
    // .flf in a later one.
    for (std::string_view extension : kFigletExtensions) {
      std::string path = folder;
      if (path.empty() || path.back() != '/') path += '/';
      path += name;
      if (figlet_stem(name).empty()) path += extension;
      if (begins_as_figlet_font(path)) return path;
    }
  }
  return {};
}

bool same_family_name(std::string_view a, std::string_view b) {
  return folded(a) == folded(b);
}

std::vector<FolderFont> folder_fonts(const std::vector<std::string>& folders) {
  std::vector<std::string> all = folders;
  // The X11 folders go last, so a font in the caller's folders hides one there whose stem folds to
  // the same key.
  for (const char* folder : kX11FontFolders) all.emplace_back(folder);
  return fonts_in_folders(
      all, [](const char* file) { return font_stem(file); },
      [](const std::string& stem) { return folded(stem); });
}

std::vector<std::string> closest_names(std::string_view name, const std::vector<std::string>& names,
                                       size_t count) {
  const std::string wanted = folded(name);
  std::vector<std::pair<size_t, std::string>> ranked;
  std::set<std::string> seen;
  for (const std::string& candidate : names) {
    std::string key = folded(candidate);
    // Of names that fold alike, only the first spelling is suggested.
    if (!seen.insert(key).second) continue;
    size_t distance = edit_distance(wanted, key);
    // A name that contains what was typed, or begins it, is as good as one
    // typo away.
    if (!wanted.empty() &&
        (key.find(wanted) != std::string::npos || wanted.find(key) != std::string::npos)) {
      // "mono" is 10 edits from "dejavusansmono" but counts as 1; an exact match keeps its 0.
      distance = std::min<size_t>(distance, 1);
    }
    // Near enough: at most a third of the name's letters wrong.
    if (distance * 3 > std::max<size_t>(wanted.size(), 3)) continue;
    ranked.emplace_back(distance, candidate);
  }
  // Stable, so equally distant names keep the order of `names`.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (size_t i = 0; i < ranked.size() && i < count; ++i) out.push_back(ranked[i].second);
  return out;
}

#ifdef MUNTAL_HAVE_FONT_LIBRARIES
std::vector<std::string> fontconfig_families(const FontLibraries& lib) {
  std::vector<std::string> names;
  // An empty pattern matches every font, and the object set asks for the family property alone.
  FcPattern* pattern = lib.FcPatternCreate();
  FcObjectSet* objects = lib.FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = lib.FcFontList(lib.fontconfig, pattern, objects);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      // A font can carry several family names; n steps through them until fontconfig reports no
      // more.
      for (int n = 0; lib.FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
           ++n) {
        // The string belongs to the pattern, so it is copied before the set is destroyed.
        names.emplace_back(reinterpret_cast<const char*>(family));
      }
    }
    lib.FcFontSetDestroy(set);
  }
  lib.FcObjectSetDestroy(objects);
  lib.FcPatternDestroy(pattern);
  // std::unique drops only neighbouring duplicates, hence the sort first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
#endif

std::vector<std::string> font_path_folders(const char* font_path) {
  std::vector<std::string> folders;
  if (font_path == nullptr) return folders;
  std::string_view rest = font_path;
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view part = rest.substr(0, colon);
    // Empty parts are dropped: "/a::/b:" gives "/a" and "/b".
    if (!part.empty()) folders.emplace_back(part);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

}  // namespace muntal
