/*
 * Exercises the XML wrapper through its handles. Create parses text into a handle that stands for
 * the document, not for its root element, and queries on it give further handles or null. Parsing
 * also drops elements meant for other platforms and folds platform-specific attributes into plain
 * ones; the expected results are those of a build whose platform name is Win. Parse errors are
 * observed in the log, so a LogCapture has to exist before the parse whose message it is to hold.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/xml/DXml.h"
#include "support/HostileXml.h"
#include "support/LogCapture.h"

using namespace Zell;
using tavrel::test::LogCapture;

// Empty text counts as success: Create gives a handle that holds no node, whereas malformed text
// gives a null handle. The queries below must therefore work without a node and answer with empty
// text, null or the caller's default.
TEST(DXmlTest, EmptyTextGivesHandleWithoutNode) {
  auto xml = DXml::Create("");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->GetNode(), nullptr);
  EXPECT_EQ(xml->Tag(), "");
  EXPECT_FALSE(xml->HasChildren());
  EXPECT_EQ(xml->ChildByIndex(0), nullptr);
  EXPECT_EQ(xml->Parent(), nullptr);
  EXPECT_EQ(xml->Attribute("a", "dflt"), "dflt");
  EXPECT_EQ(xml->Print(), "");
}

// CreateChild on a handle without a node still gives a usable element, but one attached to
// nothing. EditingAndPrinting builds its whole tree from such an element.
TEST(DXmlTest, DetachedChildPrintsAsEmptyElement) {
  auto xml = DXml::Create("");
  auto preferences = xml->CreateChild("Preferences");
  ASSERT_NE(preferences, nullptr);
  EXPECT_FALSE(preferences->HasParent());
  EXPECT_EQ(preferences->Print(), "<Preferences/>\n");
}

// One malformed text and the parser's own part of the message; the test adds the prefix and the
// line feeds. The name becomes the suffix of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BadXml {
  const char* name;
  const char* text;
  const char* message;
};
// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const BadXml& c, std::ostream* os) { *os << c.name; }

class DXmlParseErrorTest : public testing::TestWithParam<BadXml> {};

TEST_P(DXmlParseErrorTest, LogsAndGivesNull) {
  LogCapture log;
  EXPECT_EQ(DXml::Create(GetParam().text), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  // Log adds one line feed to what it is given (see LogTest), so two at the end mean that the
  // message already carried its own.
  EXPECT_EQ(log.Lines()[0], std::string("Parse Xml Error: ") + GetParam().message + "\n\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DXmlParseErrorTest,
                         testing::Values(BadXml{"Unclosed", "<a>", "unexpected end of data"},
                                         BadXml{"MismatchedClose", "<a></b>", "invalid closing tag name"},
                                         BadXml{"UnquotedAttribute", "<a x=1/>", "expected ' or \""}),
                         [](const testing::TestParamInfo<BadXml>& info) { return info.param.name; });

TEST(DXmlTest, DeepNestingIsRefusedWithoutOverflowingTheStack) {
  LogCapture log;
  std::string deep;
  // The elements are never closed, so a parser that got to the end would complain of missing data.
  // The message about depth shows that the guard stopped the parse first.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  EXPECT_EQ(DXml::Create(deep), nullptr);
  EXPECT_TRUE(log.Contains("Parse Xml Error: elements nested too deeply"));

  std::string fine;
  // Exactly kMaxParseDepth nested elements are still accepted: the limit itself is allowed.
  for (int i = 0; i < DXml::kMaxParseDepth; ++i) fine += "<a>";
  for (int i = 0; i < DXml::kMaxParseDepth; ++i) fine += "</a>";
  EXPECT_NE(DXml::Create(fine), nullptr);
}

// Nesting that a reading other than the parser's would not see reaches the guard all the same.
TEST(DXmlTest, NestingHiddenFromAPlainScanIsRefused) {
  struct Row {
    const char* label;
    std::string text;
    const char* error;
  };
  // The first row expects another message than the others because a document type is refused as
  // such, whatever nesting its subset hides.
  const Row rows[] = {
      {"closing tags in a document type's subset", tavrel::test::DoctypeHiddenNesting(),
       "document type declarations are not read"},
      {"closing tags in the declaration's quoted value", tavrel::test::QuotedCloseNesting(true),
       "elements nested too deeply"},
      {"closing tags after a quote in an attribute name", tavrel::test::QuotedCloseNesting(false),
       "elements nested too deeply"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    LogCapture log;
    EXPECT_EQ(DXml::Create(row.text), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Parse Xml Error: ") + row.error)) << log.Text();
  }
}

// Markup the parser skips counts for nothing, and what it reads as quoted is quoted.
TEST(DXmlTest, TheGuardCountsOnlyWhatTheParserReadsAsElements) {
  // Twice the allowed depth, so counting the tags in even one of the skipped places as elements
  // would be enough to refuse the text.
  std::string skipped;
  for (int i = 0; i < 2 * DXml::kMaxParseDepth; ++i) skipped += "<a>";
  // The quoted value contains "?>". A reader that ignored the quotes would end the declaration
  // there and take the run of tags after it for elements.
  const std::string declaration = "<?xml version=\"1.0\" note=\"?>" + skipped + "\"?>";
  // In the second text substr(0, 2) takes just "<a", so the ">" that follows closes the "<!other"
  // markup and "</r>" is read as the closing tag.
  const std::string texts[] = {
      declaration + "<r/>",
      "<r><!--" + skipped + "--><![CDATA[" + skipped + "]]><?pi " + skipped + "?><!other " + skipped.substr(0, 2) +
          "></r>",
      "<r v='" + skipped + "' w=\"" + skipped + "\"/>",
      // A document type that is not one to the parser ("<!DOCTYPE" without a space) is skipped as it is.
      "<!DOCTYPE><r/>",
  };
  for (const std::string& text : texts) {
    EXPECT_NE(DXml::Create(text), nullptr) << text.substr(0, 80);
  }
  // A document type is refused even when harmless.
  EXPECT_EQ(DXml::Create("<!DOCTYPE r><r/>"), nullptr);
}

// The filter works while parsing: x is gone from the tree, which makes y child 0. Platform may
// hold a comma-separated list, and one matching entry keeps the element. Of y's three attributes
// two remain, as Width-Win gives its value to Width and disappears under its own name.
TEST(DXmlTest, PlatformFilterKeepsThisPlatformAndOverridesWin) {
  auto xml = DXml::Create(R"(<r><x Platform="Mac"/><y Platform="Mac,Win" Width="1" Width-Win="10"/></r>)");
  ASSERT_NE(xml, nullptr);
  auto r = xml->ChildByTag("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ChildByTag("x"), nullptr);
  auto y = r->ChildByIndex(0);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->Tag(), "y");
  EXPECT_EQ(r->ChildByIndex(1), nullptr);
  EXPECT_EQ(y->Attribute("Width"), "10");
  EXPECT_EQ(y->Attribute("Platform"), "Mac,Win");
  EXPECT_FALSE(y->HasAttribute("Width-Win"));
  EXPECT_EQ(y->AttributeCount(), 2);  // the plain Width is gone, so every reader sees 10
}

TEST(DXmlTest, PlatformOverrideWinsWhateverTheOrder) {
  // The override stands first and plain Heights follow on both sides of "a". Height-Win becomes
  // Height in position 0 with the value 5, both plain ones are dropped, and Height and "a" remain.
  auto xml = DXml::Create(R"(<e Height-Win="5" Height="1" a="x" Height="2"/>)");
  ASSERT_NE(xml, nullptr);
  auto e = xml->ChildByIndex(0);
  EXPECT_EQ(e->Attribute("Height"), "5");
  std::string name, value;
  ASSERT_TRUE(e->AttributeByIndex(0, name, value));
  EXPECT_EQ(name, "Height");  // keeps its position
  EXPECT_EQ(e->AttributeCount(), 2);
}

// Only the exact spellings count. Lower-case "platform" does not remove the element, and
// "Size-win" stays an ordinary attribute, while "W-Win" turns into W. Removing b takes its child c
// with it, although c names no platform itself.
TEST(DXmlTest, PlatformFilterIsCaseSensitiveAndReachesNestedElements) {
  auto xml =
      DXml::Create(R"(<r><a platform="Mac" Size-win="3" W-Win="4"><b Platform="Linux"><c/></b><d Platform="Win"/></a>)"
                   R"(<e Platform="Mac"/><f Platform="Mac"/><g/></r>)");
  ASSERT_NE(xml, nullptr);
  auto a = xml->DescendantByTag("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Attribute("platform"), "Mac");
  EXPECT_EQ(a->Attribute("Size-win"), "3");
  EXPECT_EQ(a->Attribute("W"), "4");
  EXPECT_EQ(xml->DescendantByTag("b"), nullptr);
  EXPECT_EQ(xml->DescendantByTag("c"), nullptr);
  EXPECT_NE(xml->DescendantByTag("d"), nullptr);
  auto r = xml->ChildByTag("r");
  EXPECT_EQ(r->ChildByIndex(0)->Tag(), "a");
  EXPECT_EQ(r->ChildByIndex(1)->Tag(), "g");  // consecutive removed siblings are all dropped
  EXPECT_EQ(r->ChildByIndex(2), nullptr);
}

TEST(DXmlTest, DocumentStructureAndQueries) {
  // The document has two children, the declaration and Object. Object has three: the first Item,
  // the comment and the second Item. The index checks below depend on this layout.
  auto xml =
      DXml::Create(R"(<?xml version="1.0"?><Object Name="top"><Item Name="i1" n="12px"/>)"
                   R"(<!-- note --><Item Name="i2" n="px" big="99999999999"><Leaf Name="deep"/></Item></Object>)");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Tag(), "");
  EXPECT_EQ(xml->ChildByIndex(0)->Attribute("version"), "1.0");  // the declaration is child 0
  EXPECT_FALSE(xml->ChildByIndex(0)->IsElement());
  auto object = xml->ChildByIndex(1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Tag(), "Object");
  // A negative index is read as 0 instead of giving null.
  EXPECT_EQ(xml->ChildByIndex(-3)->Attribute("version"), "1.0");
  EXPECT_EQ(object->ChildByIndex(1)->Tag(), "");  // the comment counts as a child
  // With a tag given, the index counts matching elements only, so the comment between the two
  // Items does not shift it.
  EXPECT_EQ(object->ChildByTag("Item", 1)->Attribute("Name"), "i2");
  EXPECT_EQ(object->ChildByTag("Item", 2), nullptr);
  // An empty tag matches any node, so here the comment is counted and index 2 is the second Item.
  EXPECT_EQ(object->ChildByTag("", 2)->Attribute("Name"), "i2");

  auto item = object->ChildByTag("Item");
  // The search starts with the node it is called on, so an element can be its own result.
  EXPECT_EQ(item->DescendantByTag("Item")->Attribute("Name"), "i1");  // itself
  EXPECT_EQ(xml->DescendantByName("deep")->Tag(), "Leaf");
  // The whole value has to match: the first Item has n="12px", which contains "px" but is passed
  // over.
  EXPECT_EQ(xml->DescendantByAttribute("n", "px")->Attribute("Name"), "i2");
  EXPECT_EQ(xml->DescendantByName("none"), nullptr);

  // Leading digits are enough, so "12px" gives 12. The default is returned when there are no
  // digits ("px"), when the number does not fit an int (99999999999), and when the attribute is
  // missing or the name is empty.
  EXPECT_EQ(item->AttributeAsInt("n", -1), 12);
  auto second = object->ChildByTag("Item", 1);
  EXPECT_EQ(second->AttributeAsInt("n", -1), -1);
  EXPECT_EQ(second->AttributeAsInt("big", -1), -1);
  EXPECT_EQ(second->AttributeAsInt("missing", 7), 7);
  EXPECT_EQ(second->AttributeAsInt("", 7), 7);

  // Index 2 is one past the last of the two attributes. A failed lookup must leave both output
  // strings as they were, hence the marker values; a negative index again reads as 0.
  std::string name = "untouched", value = "untouched";
  EXPECT_FALSE(item->AttributeByIndex(2, name, value));
  EXPECT_EQ(name, "untouched");
  EXPECT_TRUE(item->AttributeByIndex(-1, name, value));
  EXPECT_EQ(name, "Name");
  EXPECT_EQ(value, "i1");
}

TEST(DXmlTest, ParentsAndAncestors) {
  auto xml = DXml::Create(R"(<a Mark="1"><b><c/></b></a>)");
  ASSERT_NE(xml, nullptr);
  auto c = xml->DescendantByTag("c");
  EXPECT_EQ(c->Parent(), c->Parent());  // cached
  EXPECT_EQ(c->Parent()->Tag(), "b");
  EXPECT_EQ(c->AncestorWithAttribute("Mark")->Tag(), "a");
  EXPECT_EQ(c->AncestorWithAttribute("None"), nullptr);
  // Above the document there is one more handle, which is not null but holds no node; only its
  // parent is null. Code that climbs with Parent meets this handle before the chain ends.
  auto documentParent = xml->Parent();
  ASSERT_NE(documentParent, nullptr);
  EXPECT_EQ(documentParent->GetNode(), nullptr);
  EXPECT_EQ(documentParent->Parent(), nullptr);
}

TEST(DXmlTest, ValuesAndEntities) {
  // Value gives the text before the first child element, with entities decoded, so "tail" after x
  // is not part of it. The text is itself child 0 of t.
  auto xml = DXml::Create("<t>a &amp; b<x/>tail</t>");
  ASSERT_NE(xml, nullptr);
  auto t = xml->ChildByIndex(0);
  EXPECT_EQ(t->Value(), "a & b");
  EXPECT_EQ(t->ChildByIndex(0)->Value(), "");  // a data node has no element value
  // SetValue takes plain text, not markup: the angle brackets come back as characters and create
  // no element.
  t->SetValue("new <v>");
  EXPECT_EQ(t->Value(), "new <v>");
  EXPECT_EQ(xml->Value(), "");
}

TEST(DXmlTest, EditingAndPrinting) {
  auto xml = DXml::Create("");
  auto root = xml->CreateChild("Preferences");
  auto entry = root->CreateChild("Entry");
  // SetAttribute adds without looking for an existing attribute of that name. Attribute reads the
  // first match, so the second value stays hidden until RemoveAttribute, which takes away one
  // match per call, removes the first.
  entry->SetAttribute("Key", "a\"b");
  entry->SetAttribute("Key", "second");
  EXPECT_EQ(entry->Attribute("Key"), "a\"b");
  EXPECT_EQ(entry->AttributeCount(), 2);
  EXPECT_TRUE(entry->RemoveAttribute("Key"));
  EXPECT_EQ(entry->Attribute("Key"), "second");
  EXPECT_FALSE(entry->RemoveAttribute("Nothing"));
  root->CreateChild("Text")->SetValue("x<y");
  entry->SetTag("Item");
  // Children are indented by a tab and text is escaped on output. An element holding only text
  // stays on one line, so no white space is added to its value.
  EXPECT_EQ(root->Print(), "<Preferences>\n\t<Item Key=\"second\"/>\n\t<Text>x&lt;y</Text>\n</Preferences>\n");
  std::ostringstream stream;
  root->Print(stream);
  EXPECT_EQ(stream.str(), root->Print());

  // The printed text parses back to the same tree.
  auto again = DXml::Create(root->Print());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->DescendantByTag("Text")->Value(), "x<y");
}

TEST(DXmlTest, ReparseLeavesEarlierHandlesOnTheirOwnTree) {
  auto xml = DXml::Create(R"(<old Name="first"/>)");
  ASSERT_NE(xml, nullptr);
  // This handle belongs to the first tree. Parse gives xml a new tree and leaves the old one alive
  // for handles still pointing into it.
  auto old = xml->ChildByIndex(0);
  ASSERT_TRUE(xml->Parse(R"(<new Name="second"/>)"));
  EXPECT_EQ(xml->ChildByIndex(0)->Tag(), "new");
  EXPECT_EQ(old->Tag(), "old");
  EXPECT_EQ(old->Attribute("Name"), "first");
  xml.reset();
  EXPECT_EQ(old->Attribute("Name"), "first");  // still alive through its own document
}

TEST(DXmlTest, FailedReparseKeepsTheDocument) {
  LogCapture log;
  auto xml = DXml::Create("<a/>");
  ASSERT_NE(xml, nullptr);
  // The new text has to parse completely before it replaces the current tree, so a failure leaves
  // the handle usable with its former content.
  EXPECT_FALSE(xml->Parse("<a"));
  EXPECT_EQ(xml->ChildByIndex(0)->Tag(), "a");
}

TEST(DXmlTest, DictionaryValues) {
  // Once C has been consumed in the place of B's value, the integer and the "other" element stand
  // without a key and add nothing.
  auto xml = DXml::Create(
      "<d><key>A</key><string>1</string><key>B</key><key>C</key><integer>3</integer>"
      "<other>x</other><key>A</key><string>2</string><key>Z</key></d>");
  ASSERT_NE(xml, nullptr);
  const auto values = xml->ChildByIndex(0)->DictionaryValues();
  // B has a key for value, and C, which follows it directly, is skipped with it; the later A
  // overwrites; Z has no value.
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"A", "2"}}));
}
