// Test support: the YM-Roman spelling of each initial, vowel and final in
// Unicode's order, written out apart from the program's own tables, so that the
// syllable tables can be checked against Unicode's arithmetic and iconv(3).
#pragma once

namespace muntal {

inline const char* const Initials[19] = {"k",  "kk", "n", "t",  "tt", "r",  "m",  "p",  "pp", "s",
                                         "ss", "",   "j", "jj", "ch", "kh", "th", "ph", "h"};
inline const char* const Vowels[21] = {"a",  "ae", "ya", "yae", "eo", "e",   "yeo",
                                       "ye", "o",  "wa", "wae", "oe", "yo",  "u",
                                       "wo", "we", "wi", "yu",  "eu", "eui", "i"};
inline const char* const Finals[28] = {"",   "k",  "kk", "ks",  "n",   "nj", "nh", "t", "l",  "lk",
                                       "lm", "lp", "ls", "lth", "lph", "lh", "m",  "p", "ps", "s",
                                       "ss", "ng", "j",  "ch",  "kh",  "th", "ph", "h"};

}  // namespace muntal
