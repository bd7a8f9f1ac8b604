// The nine standard binding functions and the constants they compare with.

#include <algorithm>
#include <string_view>

#include "core/bindings/DBindingFunctions.h"
#include "core/object/DObject.h"
#include "core/values/Convert.h"

namespace Zell {
namespace {

// An object together with a key path on it: the source at the binding path, or a constant at "x".
struct Operand {
  std::shared_ptr<DObject> object;
  std::string path;
};

// ConstantObject writes under this key and the constant operands read it back, so both sides must
// use the same one.
constexpr const char* kConstantKey = "x";

// True for an empty text as well, so ConstantObject sends an empty text to its integer branch and
// reads text[0] from a text with at least one character.
bool OnlyCharacters(std::string_view text, std::string_view allowed) {
  return std::all_of(text.begin(), text.end(), [allowed](char c) { return allowed.find(c) != std::string_view::npos; });
}

bool EQ(const Operand& a, const Operand& b) {
  return DObject::EqualsAtKeyPaths(a.object.get(), a.path, b.object, b.path);
}
bool GT(const Operand& a, const Operand& b) {
  return DObject::GreaterThanAtKeyPaths(a.object.get(), a.path, b.object, b.path);
}
bool GTE(const Operand& a, const Operand& b) {
  return DObject::GreaterThanOrEqualToAtKeyPaths(a.object.get(), a.path, b.object, b.path);
}

// A source that is gone reads as an empty object, so a function never dereferences nothing.
std::shared_ptr<DObject> Readable(std::shared_ptr<DObject> source) {
  return source ? std::move(source) : DCreate<DObject>();
}

// An unpopulated source value compares as an unpopulated dynamic property of a scratch object, which
// equals nothing; the caller's source is not touched.
std::shared_ptr<DObject> Substituted(std::shared_ptr<DObject> source, const std::string& path) {
  if (source && source->IsPopulatedForKeyPath(path)) return source;
  auto substitute = DCreate<DObject>();
  // Clearing creates the property under the whole path: for "Owner.Name" the scratch object has no
  // Owner to follow, so the path as written becomes one key, and the comparison finds it there.
  substitute->ClearForKeyPath(path);
  return substitute;
}

void WriteBool(const std::shared_ptr<DObject>& target, const std::string& key, bool value) {
  if (target) target->SetBoolForKeyPath(key, value);
}

void Not(std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
         std::string sourceKeyPath, bool negate, std::vector<std::string>) {
  // "=Not({Enabled})" writes false for a true Enabled; with the negation, "=!Not({Enabled})"
  // writes the value itself.
  const bool value = Readable(std::move(source))->AsBoolForKeyPath(sourceKeyPath);
  WriteBool(target, targetKey, negate ? value : !value);
}

void Null(std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
          std::string sourceKeyPath, bool negate, std::vector<std::string>) {
  const bool isNull = Readable(std::move(source))->AsObjectForKeyPath(sourceKeyPath) == nullptr;
  WriteBool(target, targetKey, negate ? !isNull : isNull);
}

void Size(std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
          std::string sourceKeyPath, bool negate, std::vector<std::string>) {
  // A vector counts its elements, another value the length of its text. Three items write the
  // integer 3, while the negated form writes a boolean, here false, so the target's type follows
  // the expression.
  const int size = Readable(std::move(source))->SizeForKeyPath(sourceKeyPath);
  if (negate) {
    WriteBool(target, targetKey, size == 0);
  } else if (target) {
    target->SetInt32ForKeyPath(targetKey, size);
  }
}

void Empty(std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
           std::string sourceKeyPath, bool negate, std::vector<std::string>) {
  // A path without a property, or one whose objects disagree, counts as empty.
  const bool empty = Readable(std::move(source))->IsEmptyForKeyPath(sourceKeyPath);
  WriteBool(target, targetKey, negate ? !empty : empty);
}

// The source must equal every constant: "=Equals({Mode},1)" skips the braced argument and compares
// Mode with 1. Without a constant the result stays true before the negation is applied.
void Equals(std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
            std::string sourceKeyPath, bool negate, std::vector<std::string> arguments) {
  const Operand value{Substituted(std::move(source), sourceKeyPath), sourceKeyPath};
  bool result = true;
  for (const auto& argument : arguments) {
    if (argument.empty() || argument[0] == '{') continue;
    const Operand constant{DBindingFunctions::ConstantObject(argument), kConstantKey};
    // Asked in both directions, as each property judges the other by its own Equals; one refusal
    // makes the operands unequal.
    if (!(EQ(value, constant) && EQ(constant, value))) {
      result = false;
      break;
    }
  }
  WriteBool(target, targetKey, negate ? !result : result);
}

enum class Comparison { kGreater, kGreaterOrEqual, kLess, kLessOrEqual };

void Compare(Comparison comparison, const std::shared_ptr<DObject>& target, const std::string& targetKey,
             std::shared_ptr<DObject> source, const std::string& sourceKeyPath, bool negate,
             const std::vector<std::string>& arguments) {
  // Too few or empty arguments leave the target as it was. The test also guards the reads of the
  // first two arguments below.
  if (arguments.size() < 2 || arguments[0].empty() || arguments[1].empty()) return;
  const Operand value{Substituted(std::move(source), sourceKeyPath), sourceKeyPath};
  // A braced first argument puts the source on the left; the second is then a constant, braced or not.
  const bool sourceLeft = arguments[0][0] == '{';
  // For "=GreaterThan(3,{Count})" the constant 3 comes from the first argument and stands on the
  // left.
  const Operand constant{DBindingFunctions::ConstantObject(sourceLeft ? arguments[1] : arguments[0]), kConstantKey};
  const Operand& left = sourceLeft ? value : constant;
  const Operand& right = sourceLeft ? constant : value;
  bool result = false;
  // Each case pairs a comparison with its reverse. For 5 and 3, GT(5,3) holds and GTE(3,5) does
  // not, so kGreater is true. The two less-than cases negate the opposite test, so operands for
  // which neither direction holds come out true there and false in the first two.
  switch (comparison) {
    case Comparison::kGreater: result = GT(left, right) && !GTE(right, left); break;
    case Comparison::kGreaterOrEqual: result = GTE(left, right) && !GT(right, left); break;
    case Comparison::kLess: result = !(GTE(left, right) && !GT(right, left)); break;
    case Comparison::kLessOrEqual: result = !(GT(left, right) && !GTE(right, left)); break;
  }
  WriteBool(target, targetKey, negate ? !result : result);
}

DBindingFunction Comparing(Comparison comparison) {
  return [comparison](std::shared_ptr<DObject> target, std::string targetKey, std::shared_ptr<DObject> source,
                      std::string sourceKeyPath, bool negate, std::vector<std::string> arguments) {
    Compare(comparison, target, targetKey, std::move(source), sourceKeyPath, negate, arguments);
  };
}

}  // namespace

std::shared_ptr<DObject> DBindingFunctions::ConstantObject(std::string text) {
  auto constant = DCreate<DObject>();
  // Digits and minus signs are tested first, because such a text would pass the second test too.
  // "12" becomes an integer, "1.5" a double, "'on'" the text on, and "true" stays the text true.
  if (OnlyCharacters(text, "0123456789-")) {
    constant->SetInt32ForKeyPath(kConstantKey, types::convert<int>(text));
  } else if (OnlyCharacters(text, ".0123456789-")) {
    constant->SetDoubleForKeyPath(kConstantKey, types::convert<double>(text));
  } else if (text[0] == '\'') {
    // The last character goes whatever it is.
    constant->SetStringForKeyPath(kConstantKey, text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
  } else {
    constant->SetStringForKeyPath(kConstantKey, text);
  }
  return constant;
}

void DBindingFunctions::RegisterStandardFunctions() {
  RegisterFunction("Not", Not);
  RegisterFunction("Null", Null);
  RegisterFunction("Size", Size);
  RegisterFunction("Empty", Empty);
  RegisterFunction("Equals", Equals);
  RegisterFunction("GreaterThan", Comparing(Comparison::kGreater));
  RegisterFunction("GreaterThanOrEqualTo", Comparing(Comparison::kGreaterOrEqual));
  RegisterFunction("LessThan", Comparing(Comparison::kLess));
  RegisterFunction("LessThanOrEqualTo", Comparing(Comparison::kLessOrEqual));
}

}  // namespace Zell
