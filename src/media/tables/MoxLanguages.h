#pragma once
// The ISO 639-2 language codes found in media files with their English names, for the inspector's
// language texts. Built on first use and kept for the life of the program. UI thread.

#include <string>
#include <vector>

struct MoxLanguage {
  std::string name;  // English name: "French"
  std::string code;  // three lower-case letters: "fre"
  char form;         // 'B' bibliographic form, 'T' terminological form or the only code
};

// Every entry in table order; a language with two codes has two entries, the bibliographic one first.
std::vector<MoxLanguage> MoxLanguageTable();

// The English name of the first entry whose code equals the text exactly (no case folding, no
// trimming); "" when none does.
std::string LanguageNameForCode(const std::string& code);
// The code of the first entry with that English name, so the bibliographic one for a language with
// two ("German" gives "ger"); "" when none has it.
std::string LanguageCodeForName(const std::string& name);
