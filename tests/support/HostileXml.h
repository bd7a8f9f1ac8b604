#pragma once
// XML texts built to pass a nesting guard that reads the text otherwise than the parser does: each
// nests far deeper than the parser's stack allows (about 70000 levels, under half a megabyte, so it
// also fits one hand-over message).

#include <string>

namespace tavrel::test {

constexpr int kHostileDepth = 70000;

// Closing tags hidden in a document type declaration's internal subset, then the real nesting.
inline std::string DoctypeHiddenNesting(int depth = kHostileDepth) {
  std::string text = "<!DOCTYPE x [";
  for (int i = 0; i < depth; ++i) text += "</a>";
  text += "]>";
  for (int i = 0; i < depth; ++i) text += "<a>";
  return text;
}

// Each level closes itself in a quoted value that a plain scan does not see as quoted: in the XML
// declaration (which the parser reads anywhere) or after an attribute name holding a quote.
inline std::string QuotedCloseNesting(bool inDeclaration, int depth = kHostileDepth) {
  const std::string level = inDeclaration ? "<a><?xml v=\"?></a>\" ?>" : "<a x'=\"'></a>\" >";
  std::string text;
  text.reserve(level.size() * depth);
  for (int i = 0; i < depth; ++i) text += level;
  return text;
}

}  // namespace tavrel::test
