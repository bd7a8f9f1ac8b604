#pragma once
// The territories a store package may name: "Worldwide (WW)" and then every ISO 3166-1 alpha-2
// country or region in ascending order of its code, each as an English name followed by its code in
// parentheses ("Andorra (AD)"), in UTF-8. Built once at start-up and never changed afterwards, so it
// may be read from any thread once main runs; no static initialiser of another file may read it.

#include <string>
#include <vector>

extern const std::vector<std::string> CountryNames;
