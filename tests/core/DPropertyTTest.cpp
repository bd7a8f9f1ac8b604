/*
 * Checks the typed properties through a model that declares properties of several value types,
 * comparing what a setter returns with what observers hear, what the log holds and what the value
 * reads as afterwards. A true result goes with a stored and announced change, while false means
 * the value was equal or the write was refused. The fixture builds a new model and observer for
 * each test, so no populated flag, permit or mixed state carries over. The later tests need no
 * fixture: they call the static sub-value parser directly or declare their own small owner.
 */
#include "core/properties/DPropertyT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/object/DChangeBatch.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;

// Second is the default in Model because it is not zero: a default lost to zero-initialisation
// would read as First and fail the enum test.
enum class Mode { First = 0, Second = 1, Third = 2 };
// The bytes 0x70, 0x61, 0x73, 0x73 are the ASCII letters of "pass", which is the text the enum
// test expects from AsString.
enum class Code : unsigned int { None = 0, Pass = 0x70617373 };

class Model : public DObject {
 public:
  DPropertyT<int> count{this, "Count"};
  // Starts as false, so a write of false is an equal value and only a write of true runs into the
  // read-only rule.
  DPropertyT<bool> locked{this, DProperty::kReadOnly, "Locked", false};
  DPropertyT<double> level{this, "Level"};
  DPropertyT<std::string> name{this, "Name"};
  DPropertyT<DSize> size{this, "Size"};
  DPropertyT<DColor> tint{this, "Tint"};
  DPropertyEnumT<Mode> mode{this, "Mode", Mode::Second};
  DPropertyFourEnumT<Code> code{this, "Code", Code::Pass};
  DPropertyObjectT<DObject> item{this, "Item"};
};

struct PropertyTest : ::testing::Test {
  std::shared_ptr<Model> model = DCreate<Model>();
  std::shared_ptr<DObject> observer = DCreate<DObject>();
  // Attaches a counting observer and returns its index in counters, to be passed to Count. Call it
  // after any preparing writes, since only later notifications are counted.
  int Heard(DProperty& property) {
    auto counter = std::make_shared<int>(0);
    // The lambda holds its own shared pointer to the counter, so growth of the vector cannot leave
    // it with a dangling reference.
    property.AddObserver(observer, [counter] { ++*counter; });
    counters.push_back(counter);
    return static_cast<int>(counters.size()) - 1;
  }
  int Count(int handle) const { return *counters[static_cast<size_t>(handle)]; }
  std::vector<std::shared_ptr<int>> counters;
};

TEST_F(PropertyTest, UnpopulatedIntAcceptsItsInitialValueOnceThenRefusesIt) {
  const int heard = Heard(model->count);
  EXPECT_FALSE(model->count.Populated());
  // Zero is already what the property reads as, but nothing has been stored yet, so the first
  // write counts as a change. The second meets a stored 0 and is refused.
  EXPECT_TRUE(model->count.Set(0));
  EXPECT_FALSE(model->count.Set(0));
  EXPECT_EQ(Count(heard), 1);
  EXPECT_TRUE(model->count.Populated());
}

TEST_F(PropertyTest, ReadOnlyBoolRefusesAWriteWithTheLogLineAndEqualValuesSilently) {
  tavrel::test::LogCapture log;
  // Equality is decided before the read-only rule, so writing the current value leaves no log
  // line.
  EXPECT_FALSE(model->locked.Set(false));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(model->locked.Set(true));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "READ ONLY: Attempt to set Locked\n\n");
  EXPECT_FALSE(model->locked());
  // The converting setter meets the same refusal: 1.0 becomes true, differs from false and adds
  // the second log line.
  EXPECT_FALSE(model->locked.SetDouble(1.0));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(PropertyTest, PermitLetsExactlyOneWriteThroughAndOnlyToItsProperty) {
  {
    DObject::ScopedWritePermit permit(*model, &model->locked);
    // The permit names one property, so another property of the same object gains nothing from it.
    EXPECT_FALSE(model->count.CanWriteReadOnly());
    EXPECT_TRUE(model->locked.Set(true));
    // The scope is still open, but the successful write has used up the permit.
    EXPECT_FALSE(model->locked.CanWriteReadOnly());
  }
  {
    // A permit that the write did not consume is withdrawn with its scope.
    DObject::ScopedWritePermit permit(*model, &model->locked);
    // The value is already true from the block above, so the write ends as equal and leaves the
    // permit unused.
    EXPECT_FALSE(model->locked.Set(true));
  }
  EXPECT_EQ(model->ReadOnlyWritePermit(), nullptr);
  tavrel::test::LogCapture log;
  EXPECT_FALSE(model->locked.Set(false));
  EXPECT_TRUE(model->locked());
}

TEST_F(PropertyTest, ObserversReEntrantSetIsRefusedAndOtherPropertiesCanBeSet) {
  // Starts as true so that the final false proves both that the observer ran and that its nested
  // write was refused.
  bool reentrant = true;
  model->count.AddObserver(observer, [&] {
    reentrant = model->count.Set(99);
    model->level.Set(2.0);
  });
  EXPECT_TRUE(model->count.Set(5));
  EXPECT_FALSE(reentrant);
  EXPECT_EQ(model->count(), 5);
  EXPECT_EQ(model->level(), 2.0);
}

TEST_F(PropertyTest, ThrowingObserverLeavesNoGuardOrDepthBehind) {
  tavrel::test::LogCapture log;
  model->count.AddObserver(observer, [] { throw std::runtime_error("observer broke"); });
  // The exception does not leave Set, and the value is stored despite it.
  EXPECT_TRUE(model->count.Set(1));
  EXPECT_EQ(DChangeDepth(), 0);
  // A re-entrancy guard left set by the throwing observer would make this second write return
  // false.
  EXPECT_TRUE(model->count.Set(2));
  EXPECT_EQ(model->count(), 2);
}

TEST_F(PropertyTest, EnumIsPopulatedFromConstructionSoItsDefaultIsRefused) {
  EXPECT_TRUE(model->mode.Populated());
  // The property was constructed with a value, so unlike the plain int above it does not accept
  // its default even once.
  EXPECT_FALSE(model->mode.Set(static_cast<int>(Mode::Second)));
  model->mode = Mode::Third;
  EXPECT_EQ(model->mode(), Mode::Third);
  EXPECT_EQ(model->code(), Code::Pass);
  EXPECT_EQ(model->code.AsString(), "pass");
}

TEST_F(PropertyTest, NaNAlwaysCountsAsAChange) {
  const int heard = Heard(model->level);
  EXPECT_TRUE(model->level.Set(std::nan("")));
  // NaN is unequal to itself, so the equality check cannot stop the repeated write and the
  // observer hears both.
  EXPECT_TRUE(model->level.Set(std::nan("")));
  EXPECT_EQ(Count(heard), 2);
  auto other = DCreate<Model>();
  other->level.Set(std::nan(""));
  EXPECT_FALSE(model->level.Equals(other->level));
}

TEST_F(PropertyTest, ComparisonsPutThisPropertyOnTheLeft) {
  auto other = DCreate<Model>();
  model->count.Set(3);
  other->count.Set(5);
  EXPECT_TRUE(other->count.GreaterThan(model->count));
  EXPECT_FALSE(model->count.GreaterThan(other->count));
  EXPECT_TRUE(model->count.GreaterThanOrEqualTo(model->count));
  model->name.Set(std::string("abc"));
  other->name.Set(std::string("ab"));
  EXPECT_TRUE(model->name.GreaterThan(other->name));
  other->name.Set(std::string("abd"));
  EXPECT_FALSE(model->name.GreaterThan(other->name));
  // A string has no elements to count in this sense: the result is 0 although the text has three
  // characters.
  EXPECT_EQ(model->name.Count(), 0);
  model->size.Set(DSize(10, 1));
  other->size.Set(DSize(1, 10));
  // One larger component is enough, so both sizes are greater than each other: 10 > 1 in width one
  // way, 10 > 1 in height the other.
  EXPECT_TRUE(model->size.GreaterThan(other->size));
  EXPECT_TRUE(other->size.GreaterThan(model->size));
  // Here one smaller component is enough to fail, as 1 is below 10 in height. GreaterThan
  // therefore does not imply GreaterThanOrEqualTo for sizes.
  EXPECT_FALSE(model->size.GreaterThanOrEqualTo(other->size));
}

TEST_F(PropertyTest, ClearNotifiesOnceAndTheValueReadsAsInitial) {
  auto item = DCreate<DObject>();
  std::weak_ptr<DObject> weak = item;
  model->item = item;
  // Attached after the assignment, so the count covers the two Clear calls alone.
  const int heard = Heard(model->item);
  EXPECT_TRUE(model->item.Clear());
  EXPECT_FALSE(model->item.Clear());
  EXPECT_EQ(Count(heard), 1);
  EXPECT_EQ(model->item.AsObject(), nullptr);
  EXPECT_EQ(model->item.Get(), nullptr);
}

TEST_F(PropertyTest, SetFromAnotherPropertyConvertsAndRefusesItself) {
  auto other = DCreate<Model>();
  // The cast selects the overload that takes a property. Setting from itself is refused even while
  // unpopulated, when a plain Set(0) would be accepted.
  EXPECT_FALSE(model->count.Set(static_cast<const DProperty&>(model->count)));
  // The source was never set and reads as 0, which is converted to the text "0".
  EXPECT_TRUE(model->name.Set(static_cast<const DProperty&>(other->count)));
  EXPECT_EQ(model->name(), "0");
  EXPECT_TRUE(model->name.Populated());
}

TEST_F(PropertyTest, TypedSettersConvertToThePropertysType) {
  EXPECT_TRUE(model->count.SetString("12"));
  // The text is converted before the comparison, so "12" equals the stored 12.
  EXPECT_FALSE(model->count.SetString("12"));
  EXPECT_EQ(model->count(), 12);
  // Text channels run to 255 and are scaled, so 255 becomes 1, and the omitted alpha becomes 1.
  EXPECT_TRUE(model->tint.SetString("255,0,0"));
  EXPECT_EQ(model->tint(), DColor(1, 0, 0, 1));
  EXPECT_TRUE(model->name.SetDouble(0.5));
  EXPECT_EQ(model->name(), "0.5");
}

TEST_F(PropertyTest, MultipleValuesResetsToTheInitialValueAndNotifiesOnce) {
  model->count.Set(7);
  const int heard = Heard(model->count);
  // The stored 7 gives way to the initial 0, yet the property stays populated.
  EXPECT_TRUE(model->count.SetMultipleValues(true));
  EXPECT_FALSE(model->count.SetMultipleValues(true));
  EXPECT_EQ(Count(heard), 1);
  EXPECT_TRUE(model->count.MultipleValues());
  EXPECT_TRUE(model->count.Populated());
  EXPECT_EQ(model->count(), 0);
  EXPECT_FALSE(model->count.Set(0));  // equal to the initial value: the mixed state stays
  EXPECT_TRUE(model->count.MultipleValues());
  // 7 differs from the 0 now held, so the write is accepted and ends the mixed state.
  EXPECT_TRUE(model->count.SetInt32(7));
  EXPECT_FALSE(model->count.MultipleValues());
}

TEST_F(PropertyTest, SubValueReplacesOneComponent) {
  model->size.Set(DSize(10, 5));
  EXPECT_TRUE(model->size.SetSubValue("width", "20"));
  EXPECT_EQ(model->size(), DSize(20, 5));
  model->level.Set(1.5);
  // A double has no named components, so the request is refused and 1.5 stays.
  EXPECT_FALSE(model->level.SetSubValue("width", "20"));
  EXPECT_EQ(model->level(), 1.5);
}

TEST_F(PropertyTest, NonNumericSubValueTextNeitherThrowsNorChangesTheValue) {
  model->size.Set(DSize(10, 5));
  EXPECT_FALSE(model->size.SetSubValue("w", "abc"));
  // 1e999 is beyond the range of a double and is refused just like text without a number.
  EXPECT_FALSE(model->size.SetSubValue("h", "1e999"));
  EXPECT_EQ(model->size(), DSize(10, 5));
}

struct SubValueCase {
  const char* name;
  const char* subKey;
  const char* text;
  DRect expected;
};

class RectSubValueTest : public ::testing::TestWithParam<SubValueCase> {};

TEST_P(RectSubValueTest, ReadsTheLeadingNumber) {
  const auto& c = GetParam();
  // An unmatched name or unreadable text gives back the input rectangle, so those rows expect 1,
  // 2, 3, 4.
  EXPECT_EQ(DProperty::SetSubValueByType(DRect(1, 2, 3, 4), c.subKey, c.text), c.expected);
}

// Leading spaces, a sign and trailing text are accepted, so "12px" gives 12. A rectangle knows
// "size.width" but not the bare "width" that a size accepts.
INSTANTIATE_TEST_SUITE_P(Names, RectSubValueTest,
                         ::testing::Values(SubValueCase{"ShortX", "x", "12px", DRect(12, 2, 3, 4)},
                                           SubValueCase{"LongWidthWithSpaces", "size.width", "  3.5",
                                                        DRect(1, 2, 3.5, 4)},
                                           SubValueCase{"OriginY", "origin.y", "-7", DRect(1, -7, 3, 4)},
                                           SubValueCase{"Height", "h", "+9", DRect(1, 2, 3, 9)},
                                           SubValueCase{"UnknownName", "width", "9", DRect(1, 2, 3, 4)},
                                           SubValueCase{"CaseSensitive", "X", "9", DRect(1, 2, 3, 4)},
                                           SubValueCase{"NotANumber", "x", "abc", DRect(1, 2, 3, 4)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropertySubValueTest, NamesDependOnTheType) {
  EXPECT_EQ(DProperty::SetSubValueByType(DColor(0, 0, 0, 1), "alpha", "0.5").alpha, 0.5);
  EXPECT_EQ(DProperty::SetSubValueByType(DColor(0, 0, 0, 1), "Alpha", "0.5").alpha, 1.0);
  // The number is stored as it stands, without the division by 255 that colour text gets.
  EXPECT_EQ(DProperty::SetSubValueByType(DColor(0, 0, 0, 1), "r", "200").red, 200.0);
  // The same "r" means red in a colour and right in a thickness.
  EXPECT_EQ(DProperty::SetSubValueByType(DThickness(0, 0, 0, 0), "r", "2").right, 2.0);
  EXPECT_EQ(DProperty::SetSubValueByType(std::string("x"), "w", "2"), "x");
}

TEST(PropertyRegistrationTest, LaterPropertyWithTheSameKeyWinsTheMap) {
  // Members are initialised in declaration order, so second registers last and replaces first
  // under the shared key.
  struct Twice : DObject {
    DPropertyT<int> first{this, "Key"};
    DPropertyT<int> second{this, "Key"};
  };
  auto object = DCreate<Twice>();
  EXPECT_EQ(object->FindPropertyForKey("Key"), &object->second);
  EXPECT_FALSE(object->first.IsReadOnly());
}

}  // namespace
