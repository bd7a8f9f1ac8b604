/*
 * Translates between language names and three-letter codes by scanning one constant table from the
 * top. Both directions take the first match, so the row order decides which of two codes a name
 * gives. The table is built on the first call of any function here and read from then on.
 */
#include "media/tables/MoxLanguages.h"

namespace {

const std::vector<MoxLanguage>& Table() {
  // For a language with two codes the 'B' row must stay ahead of the 'T' row: "French" meets "fre"
  // before "fra" and returns it. The codes themselves do not repeat, so the order has no effect on
  // a search by code.
  static const std::vector<MoxLanguage> table = {
      {"English", "eng", 'T'},   {"French", "fre", 'B'},   {"French", "fra", 'T'},     {"German", "ger", 'B'},
      {"German", "deu", 'T'},    {"Italian", "ita", 'T'},  {"Dutch", "dut", 'B'},      {"Dutch", "nld", 'T'},
      {"Swedish", "swe", 'T'},   {"Spanish", "spa", 'T'},  {"Danish", "dan", 'T'},     {"Portuguese", "por", 'T'},
      {"Norwegian", "nor", 'T'}, {"Hebrew", "heb", 'T'},   {"Japanese", "jpn", 'T'},   {"Arabic", "ara", 'T'},
      {"Finnish", "fin", 'T'},   {"Greek", "gre", 'B'},    {"Greek", "ell", 'T'},      {"Icelandic", "ice", 'B'},
      {"Icelandic", "isl", 'T'}, {"Maltese", "mlt", 'T'},  {"Turkish", "tur", 'T'},    {"Croatian", "hrv", 'T'},
      {"Chinese", "chi", 'B'},   {"Chinese", "zho", 'T'},  {"Urdu", "urd", 'T'},       {"Hindi", "hin", 'T'},
      {"Thai", "tha", 'T'},      {"Korean", "kor", 'T'},   {"Lithuanian", "lit", 'T'}, {"Polish", "pol", 'T'},
      {"Hungarian", "hun", 'T'}, {"Estonian", "est", 'T'}, {"Latvian", "lav", 'T'},    {"Sami", "smi", 'T'},
      {"Faroese", "fao", 'T'},   {"Persian", "per", 'B'},  {"Persian", "fas", 'T'},    {"Russian", "rus", 'T'},
      {"Irish", "gle", 'T'},     {"Albanian", "alb", 'B'}, {"Albanian", "sqi", 'T'},   {"Zulu", "zul", 'T'},
      {"Armenian", "arm", 'B'},  {"Armenian", "hye", 'T'}, {"Basque", "baq", 'B'},     {"Basque", "eus", 'T'},
      {"Tibetan", "tib", 'B'},   {"Tibetan", "bod", 'T'},  {"Burmese", "bur", 'B'},    {"Burmese", "mya", 'T'},
      {"Czech", "cze", 'B'},     {"Czech", "ces", 'T'},    {"Welsh", "wel", 'B'},      {"Welsh", "cym", 'T'},
      {"Georgian", "geo", 'B'},  {"Georgian", "kat", 'T'}, {"Macedonian", "mac", 'B'}, {"Macedonian", "mkd", 'T'},
      {"Maori", "mao", 'B'},     {"Maori", "mri", 'T'},    {"Malay", "may", 'B'},      {"Malay", "msa", 'T'},
      {"Romanian", "rum", 'B'},  {"Romanian", "ron", 'T'}, {"Slovak", "slo", 'B'},     {"Slovak", "slk", 'T'},
      {"Undefined", "und", 'T'},
  };
  return table;
}

}  // namespace

// Hands out a copy, so a caller may sort or edit its vector without touching the lookups.
std::vector<MoxLanguage> MoxLanguageTable() { return Table(); }

std::string LanguageNameForCode(const std::string& code) {
  for (const MoxLanguage& entry : Table())
    if (entry.code == code) return entry.name;
  return {};
}

// Going from code to name and back can change the code: "deu" gives "German", which gives "ger".
std::string LanguageCodeForName(const std::string& name) {
  for (const MoxLanguage& entry : Table())
    if (entry.name == name) return entry.code;
  return {};
}
