/*
 * Parses binding texts that start with "!" or "=" into a key path, a function name and a callable.
 * ParseExpression splits the text, with ParseFunctionName handling the call form; the name is then
 * looked up in a static table filled by RegisterFunction. A function must therefore be registered
 * before a binding that names it is parsed. The table has no lock, so registration must not
 * overlap with other use of it.
 */
#include "core/bindings/DBindingFunctions.h"

#include <map>
#include <utility>

#include "core/util/Log.h"

namespace Zell {
namespace {

// Built on first use, so registration during static initialisation in another source file finds a
// live table.
std::map<std::string, DBindingFunction>& Table() {
  static std::map<std::string, DBindingFunction> table;
  return table;
}

// Parsing may fail after some outputs were written; clearing all three keeps a caller from seeing
// half a result.
void Reset(std::string& keyPath, std::string& functionName, DProperty::BindingFunction& function) {
  keyPath.clear();
  functionName.clear();
  function = nullptr;
}

}  // namespace

void DBindingFunctions::RegisterFunction(std::string name, DBindingFunction function) {
  // Registering a name again replaces the function for later lookups only; bindings already parsed
  // hold their own copy.
  Table()[std::move(name)] = std::move(function);
}

DBindingFunction DBindingFunctions::FunctionForName(std::string name) {
  if (name.empty()) return nullptr;
  auto found = Table().find(name);
  return found == Table().end() ? nullptr : found->second;
}

bool DBindingFunctions::ParseFunctionalBinding(std::string text, std::string& keyPath, std::string& functionName,
                                               DProperty::BindingFunction& function) {
  // A plain key path leaves here unlogged, so false covers both "not functional" and "malformed".
  if (text.empty() || (text[0] != '!' && text[0] != '=')) {
    Reset(keyPath, functionName, function);
    return false;
  }
  bool negate = false;
  std::vector<std::string> arguments;
  if (!ParseExpression(text, keyPath, functionName, negate, arguments)) {
    Log("DBindingFunctions : Unable to parse functional binding %s", text.c_str());
    Reset(keyPath, functionName, function);
    return false;
  }
  DBindingFunction registered = FunctionForName(functionName);
  if (!registered) {
    Log("DBindingFunctions : Cannot find binding function %s", functionName.c_str());
    Reset(keyPath, functionName, function);
    return false;
  }
  // negate is only passed on; applying it is left to the registered function.
  function = [registered = std::move(registered), negate, arguments = std::move(arguments)](
                 std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
                 std::string sourceKeyPath) {
    registered(std::move(target), std::move(targetKey), std::move(source), std::move(sourceKeyPath), negate, arguments);
  };
  return true;
}

bool DBindingFunctions::ParseExpression(std::string text, std::string& keyPath, std::string& functionName, bool& negate,
                                        std::vector<std::string>& arguments) {
  if (text.size() < 4) return false;
  if (text[0] == '!' && text[1] == '{' && text.back() == '}') {
    // For "!{a.b}" the size is 6, so 3 characters from index 2 give "a.b"; the argument below
    // keeps its braces, "{a.b}".
    keyPath = text.substr(2, text.size() - 3);
    functionName = "Not";
    negate = false;
    arguments.assign(1, text.substr(1));
    return true;
  }
  if (text.back() != ')') {
    Log("DBindingFunctions : Binding does not end with ) : %s", text.c_str());
    keyPath.clear();
    return false;
  }
  std::string argumentText;
  if (!ParseFunctionName(text, functionName, negate, argumentText)) return false;
  // No nesting, quoting or escaping: every "," ends an argument.
  for (size_t position = 0;;) {
    // An empty list still yields one empty argument. Spaces are kept, so in "{a}, {b}" the second
    // argument starts with a space and is not read as a key path.
    const size_t comma = argumentText.find(',', position);
    std::string argument =
        argumentText.substr(position, comma == std::string::npos ? std::string::npos : comma - position);
    if (!argument.empty() && argument[0] == '{') {
      if (argument.back() != '}') {
        Log("DBindingFunctions : parameter does not end in } : %s", argument.c_str());
        return false;
      }
      keyPath = argument.substr(1, argument.size() - 2);
    }
    arguments.push_back(std::move(argument));
    if (comma == std::string::npos) break;
    position = comma + 1;
  }
  return true;
}

bool DBindingFunctions::ParseFunctionName(std::string text, std::string& functionName, bool& negate,
                                          std::string& argumentText) {
  negate = false;
  argumentText.clear();
  if (text.empty() || text[0] != '=') return false;
  const size_t open = text.find('(');
  if (open == std::string::npos) return false;
  size_t start = 1;
  if (text.size() > 1 && text[1] == '!') {
    negate = true;
    start = 2;
  }
  // In "=!Equal({a},1)" start is 2 and open is 7, which gives "Equal"; the arguments become
  // "{a},1". An empty name passes here and fails at the lookup.
  functionName = open > start ? text.substr(start, open - start) : std::string();
  // Up to, not including, the last character (the closing parenthesis of a well-formed call).
  const size_t end = text.size() - 1;
  argumentText = end > open ? text.substr(open + 1, end - open - 1) : std::string();
  // Only one "!" is consumed above, so "=!!f(x)" leaves "!f" and is refused.
  if (functionName.find('!') != std::string::npos) {
    Log("DBindingFunctions : Typo? Double negative detected : !!");
    return false;
  }
  return true;
}

}  // namespace Zell
