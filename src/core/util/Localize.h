#pragma once
// Every user-visible text passes through Localize or LocalizeFormat. The program ships in English, so
// translation returns the text unchanged; the parameter rules below are what callers depend on.
// Any thread.

#include <string>
#include <vector>

namespace Zell {

// The text for display (unchanged: there is no translation table).
std::string Localize(const std::string& text);

// The text with its numbered tokens "%1", "%2", ... replaced by the parameters, in one left-to-right
// pass over the original text: a parameter value is never searched again, each token is replaced at
// its first occurrence only, and at each "%" the longest token that names a parameter wins ("%10" is
// parameter 10 when there are ten or more, never "%1" followed by "0"). When parameter k does not
// occur, logs "Localize cannot find parameter k in <text>" and fills in only parameters 1..k-1.
std::string Localize(const std::string& text, const std::vector<std::string>& parameters);

// Localize(format), then printf formatting with positional arguments ("Track %1$s Channel %2$d").
// The result is not limited in length; a format that fails gives the empty text.
std::string LocalizeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the first occurrence of pattern in text; false (text unchanged) when there is none.
// An empty pattern never matches.
bool std_string_replace(std::string& text, const std::string& pattern, const std::string& replacement);

// The language identifier inside a locale description: "French (France) (fr-FR)" gives "fr-FR",
// "Deutsch 'de'" gives "de"; "" and texts of only "(", ")" and "'" give "und"; a text without either
// form is returned whole.
std::string LanguageIdentifierFromDescription(const std::string& description);

}  // namespace Zell
