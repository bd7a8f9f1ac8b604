#pragma once
// The process-wide table of named binding functions and the parser of functional binding texts.
// A view template writes "!{Enabled}" or "=Equals({Mode},1)"; the parser finds the function by name
// and returns a closure that a bound property calls with its view, its key, the source object and
// the key path on it. UI thread only; the table is filled at start-up before any template is read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/properties/DProperty.h"

namespace Zell {

class DObject;

// A registered function: it reads the source at the key path, combines the value with the
// expression's constant arguments and writes the result at the target's key.
using DBindingFunction =
    std::function<void(std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
                       std::string sourceKeyPath, bool negate, std::vector<std::string> arguments)>;

class DBindingFunctions {
 public:
  DBindingFunctions() = delete;

  // Replaces an earlier function of that name. Closures made before keep the function they hold.
  static void RegisterFunction(std::string name, DBindingFunction function);
  // Empty for the empty name and for a name nobody registered.
  static DBindingFunction FunctionForName(std::string name);

  // True only for a text beginning with "!" or "=" that parses and names a registered function; the
  // function output is then a closure over that function, the negation and the arguments. Every
  // failure leaves the three outputs empty (a malformed binding is logged).
  static bool ParseFunctionalBinding(std::string text, std::string& keyPath, std::string& functionName,
                                     DProperty::BindingFunction& function);
  // The shorthand "!{path}" or a call "=[!]Name(arg,arg...)"; arguments are kept exactly as written.
  // The key path is the content of the last braced argument.
  static bool ParseExpression(std::string text, std::string& keyPath, std::string& functionName, bool& negate,
                              std::vector<std::string>& arguments);
  static bool ParseFunctionName(std::string text, std::string& functionName, bool& negate, std::string& argumentText);

  // "Not", "Null", "Size", "Empty", "Equals", "GreaterThan", "GreaterThanOrEqualTo", "LessThan",
  // "LessThanOrEqualTo", in this order.
  static void RegisterStandardFunctions();
  // A new object holding the constant under the key "x": an integer, a double, a quoted text
  // without its quotes, or the text as written.
  static std::shared_ptr<DObject> ConstantObject(std::string text);
};

}  // namespace Zell
