/*
 * Exercises the media layer's property and metadata code in memory, without opening a media file.
 * Audio and video properties are filled through their setters, copied, and read back through
 * getters or the reader's static label helper. Metadata keys are turned into descriptions,
 * metadata values into guessed types, and broken UTF-8 into valid text. Three groups are tables in
 * which a case struct feeds a parameterised fixture whose single TEST_P body runs once per row, so
 * a new case there needs only a new row. Objects made with new, and values returned as objects,
 * are held in RObject.
 */
#include <gtest/gtest.h>

#include <string>

#include "mox/base/RObject.h"
#include "mox/base/Utf8.h"
#include "mox/props/CAudioProperties.h"
#include "mox/props/CPropertySet.h"
#include "mox/props/CVideoProperties.h"
#include "mox/props/MetadataKeys.h"
#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

namespace {

// The test reads the first three characters of the input one by one, so each input needs at least
// three.
struct LanguageCase {
  const char* in;
  const char* out;
};

class TerminologyCode : public testing::TestWithParam<LanguageCase> {};

TEST_P(TerminologyCode, ConvertsBibliographicCodesOnly) {
  // The conversion rewrites its three arguments in place, hence the local copies: "chi" goes in as
  // c, h, i and has to come out as z, h, o.
  char a = GetParam().in[0], b = GetParam().in[1], c = GetParam().in[2];
  CMediaProperties::ConvertToTerminologyCodeIfBibliographicCode(a, b, c);
  EXPECT_EQ(std::string({a, b, c}), GetParam().out);
}

// German, French, Chinese and Welsh have two ISO 639-2 codes each, so these rows must change. The
// rows eng, deu and und must pass through untouched; deu shows that converting a code that is
// already converted does nothing.
INSTANTIATE_TEST_SUITE_P(Codes, TerminologyCode,
                         testing::Values(LanguageCase{"ger", "deu"}, LanguageCase{"fre", "fra"},
                                         LanguageCase{"eng", "eng"}, LanguageCase{"chi", "zho"},
                                         LanguageCase{"wel", "cym"}, LanguageCase{"deu", "deu"},
                                         LanguageCase{"und", "und"}));

TEST(CMediaPropertiesTest, UnknownLanguageIsNulCharacters) {
  RObject<CAudioProperties> p(new CAudioProperties);
  // Starting from 'x' proves that the failing call itself writes the NUL characters, rather than
  // leaving its arguments alone.
  char a = 'x', b = 'x', c = 'x';
  EXPECT_LT(p->GetLanguage(a, b, c), 0);
  EXPECT_EQ(a, '\0');
  // The bibliographic "fre" comes back as it was set: storing a language does not convert it to
  // "fra", which is left to the static function tested above.
  p->SetLanguage('f', 'r', 'e');
  EXPECT_EQ(p->GetLanguage(a, b, c), kOK);
  EXPECT_EQ(std::string({a, b, c}), "fre");
}

TEST(CAudioPropertiesTest, ProgramBuiltPropertiesUseTheSampleRateAsTimeScale) {
  RObject<CAudioProperties> device(new CAudioProperties);
  device->SetSampleRate(44100);
  device->SetChannels(2);
  device->SetChannelLabel(0, 1);
  device->SetChannelLabel(1, 2);
  EXPECT_EQ(device->GetTimeScale(), 44100);
  // The same call through the base pointer would give another answer if the audio class merely hid
  // the base getter instead of overriding it.
  CMediaProperties* base = device.get();
  EXPECT_EQ(base->GetTimeScale(), 44100);
  RObject<CAudioProperties> copy(new CAudioProperties(device.get()));
  // Changed only after the copy is made, so label storage shared by the two objects would show up
  // as 9 in the copy. The label list at the end of this test expects this 9 from the device.
  device->SetChannelLabel(1, 9);
  int32_t label = 0;
  EXPECT_EQ(copy->GetChannelLabel(1, label), kOK);
  EXPECT_EQ(label, 2);  // a copy, not a view
  // With two channels the valid indexes are 0 and 1, so 2 is the first one past the end. An index
  // out of range is an error, not a label of zero.
  EXPECT_LT(copy->GetChannelLabel(2, label), 0);
  EXPECT_LT(copy->GetChannelLabel(-1, label), 0);
  // A count above the limit is cut to kMaxChannels instead of being refused or stored as given.
  copy->SetChannels(1000);
  EXPECT_EQ(copy->GetChannels(), CAudioProperties::kMaxChannels);

  // The array is left uninitialised, so the zero expected in labels[2] has to be written by the
  // helper, past the two labels it counts.
  int8_t labels[16];
  int32_t count = 0;
  ASSERT_EQ(CAssetReader2::GetLabelsForProperties(labels, count, device.get()), kOK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(labels[0], 1);
  EXPECT_EQ(labels[1], 9);
  EXPECT_EQ(labels[2], 0);
}

TEST(CVideoPropertiesTest, CopiesEveryFieldAndTheMetadata) {
  RObject<CVideoProperties> p(new CVideoProperties);
  p->SetWidth(1920);
  p->SetHeight(1080);
  p->SetTimeScale(30000);
  p->SetFrameDuration(1001);
  // The rate agrees with the two values before it: 30000 ticks a second at 1001 ticks a frame is
  // 30000/1001, about 29.97 frames a second. It is set as a Rational of long and compared below
  // with one of long long.
  p->SetFrameRate(Rational<long>(30000, 1001));
  p->SetCleanAperture(Rectangle32{1, 2, 3, 4});
  p->SetPixelAspectRatio(Rational<long>(4, 3));
  p->SetColorSpace(FourCC("r709"));
  p->SetFieldOrder(3);
  // The size 5 counts the letters of "Video" without a closing NUL, yet the text read back below
  // must end in one for the string comparison to work.
  p->SetProperty("handler_name", 5, "Video");
  RObject<CVideoProperties> copy(new CVideoProperties(p.get()));
  EXPECT_EQ(copy->GetWidth(), 1920);
  EXPECT_EQ(copy->GetFrameRate(), (Rational<long long>(30000, 1001)));
  EXPECT_EQ(copy->GetCleanAperture(), (Rectangle32{1, 2, 3, 4}));
  EXPECT_EQ(copy->GetPixelAspectRatio(), (Rational<long>(4, 3)));
  EXPECT_EQ(copy->GetColorSpace(), FourCC("r709"));
  EXPECT_EQ(copy->GetFieldOrder(), 3);
  EXPECT_EQ(copy->GetTimeScale(), 30000);
  RObject<CString> handler(copy->GetPropertyValue("handler_name"));
  ASSERT_TRUE(handler);
  EXPECT_STREQ(handler->GetChars(), "Video");
  // A null source is allowed and gives blank properties. The pixel aspect ratio is then 0/0, not
  // 1/1, so code that divides by it has to check for zero first.
  RObject<CVideoProperties> blank(new CVideoProperties(nullptr));
  EXPECT_EQ(blank->GetWidth(), 0);
  EXPECT_EQ(blank->GetPixelAspectRatio(), (Rational<long>(0, 0)));
}

// The geographic-location key is the ISO 6709 one; a key spelt otherwise is one no reader or writer knows.
TEST(MetadataKeysTest, LocationIsTheIso6709Key) {
  EXPECT_EQ(MetadataKeys::FromQuickTimeGeneric("location"), "com.apple.quicktime.location.ISO6709");
  ASSERT_NE(MetadataKeys::Describe("com.apple.quicktime.location.ISO6709"), nullptr);
  EXPECT_STREQ(MetadataKeys::Describe("com.apple.quicktime.location.ISO6709"), "Location (ISO 6709)");
  // The same key with two digits swapped must stay unknown, which shows that the lookup does not
  // settle for a similar key.
  EXPECT_EQ(MetadataKeys::Describe("com.apple.quicktime.location.ISO7609"), nullptr);
  // This pins the entry's position in the table: a name inserted before index 12 moves it and
  // fails here.
  EXPECT_STREQ(MetadataKeys::kStandardNames[12], "location.ISO6709");
}

// Matroska keeps the tags of a file remuxed from MP4 in capitals; they read as the same keys do,
// and a tag the layer does not know reads as words. Keys of a namespace stand as they are.
TEST(MetadataKeysTest, TagsInCapitalsReadAsWords) {
  // EXPECT_STREQ takes two null pointers as equal, so without this check the next comparison would
  // also pass if both spellings were unknown.
  ASSERT_NE(MetadataKeys::Describe("MAJOR_BRAND"), nullptr);
  EXPECT_STREQ(MetadataKeys::Describe("MAJOR_BRAND"), MetadataKeys::Describe("major_brand"));
  EXPECT_STREQ(MetadataKeys::Describe("COMPATIBLE_BRANDS"), "Compatible brands");
  EXPECT_STREQ(MetadataKeys::Describe("ENCODER"), "Encoding software");
  EXPECT_EQ(MetadataKeys::Readable("RECORDING_LOCATION"), "Recording location");
  EXPECT_EQ(MetadataKeys::Readable("DURATION"), "Duration");
  // One word in capitals is not enough to decide the result: DURATION is lowered to "Duration",
  // while ISRC keeps its capitals.
  EXPECT_EQ(MetadataKeys::Readable("ISRC"), "ISRC");
  // Underscores at the start, at the end or doubled must not leave spaces behind; only the gap
  // between two words becomes one.
  EXPECT_EQ(MetadataKeys::Readable("_LEADING__DOUBLE_"), "Leading double");
  EXPECT_EQ(MetadataKeys::Readable("x.custom"), "x.custom");
  // The dots mark a namespace, so even the capitals and the underscore of the last part stay
  // unchanged.
  EXPECT_EQ(MetadataKeys::Readable("com.apple.quicktime.NEW_KEY"), "com.apple.quicktime.NEW_KEY");
  EXPECT_EQ(MetadataKeys::Readable("mixedCase"), "mixedCase");
  // A key of underscores alone holds no words, so it is returned as it is rather than as an empty
  // text.
  EXPECT_EQ(MetadataKeys::Readable("___"), "___");
  EXPECT_EQ(MetadataKeys::Readable(""), "");

  CPropertySet set;
  ASSERT_EQ(set.SetProperty("RECORDING_LOCATION", 4, "Oslo"), kOK);
  EXPECT_STREQ(set.GetPropertyDescription("RECORDING_LOCATION"), "Recording location");
  // This key was not put in the set: a description depends on the key alone, not on a stored
  // value.
  EXPECT_STREQ(set.GetPropertyDescription("MINOR_VERSION"), "Minor version");
}

// MP3's and Matroska's tags carry FFmpeg's generic keys, in small letters or capitals: they read as
// MP4's tags of the same meaning do, and another key of one word in small letters reads from a capital.
TEST(MetadataKeysTest, GenericKeysReadAsTheStandardKeysTheyStandFor) {
  struct Case {
    const char* key;
    const char* text;
  };
  // Several texts are not just the key with a capital, such as "date" giving "Creation date", so
  // these rows need a known meaning and could not pass by changing letters alone.
  for (const Case& c :
       {Case{"title", "Title"}, Case{"artist", "Artist"}, Case{"TITLE", "Title"}, Case{"ARTIST", "Artist"},
        Case{"album", "Album"}, Case{"comment", "Comment"}, Case{"date", "Creation date"},
        Case{"copyright", "Copyright statement"}, Case{"location", "Location (ISO 6709)"}, Case{"genre", "Genre"}}) {
    ASSERT_NE(MetadataKeys::Describe(c.key), nullptr) << c.key;
    EXPECT_STREQ(MetadataKeys::Describe(c.key), c.text) << c.key;
  }
  // Describe answers null for a key it does not know, and Readable then makes a text from the key
  // itself. The property set's description, checked at the end of this test, gives that same text
  // for "composer".
  EXPECT_EQ(MetadataKeys::Describe("composer"), nullptr);
  EXPECT_EQ(MetadataKeys::Readable("composer"), "Composer");
  EXPECT_EQ(MetadataKeys::Readable("track"), "Track");
  EXPECT_EQ(MetadataKeys::Readable("mixedCase"), "mixedCase");

  CPropertySet set;
  ASSERT_EQ(set.SetProperty("title", 5, "Shown"), kOK);
  EXPECT_STREQ(set.GetPropertyDescription("title"), "Title");
  EXPECT_STREQ(set.GetPropertyDescription("composer"), "Composer");
}

TEST(CPropertySetTest, ValuesTypesAndSizes) {
  CPropertySet set;
  // The value holds NUL bytes, so its size must be passed rather than measured. The bytes 01 00 00
  // 00 read as 1 in a little-endian int32_t.
  ASSERT_EQ(set.SetProperty("count", 4, "\x01\x00\x00\x00"), kOK);
  int32_t value = 0;
  EXPECT_EQ(set.GetProperty("count", sizeof value, &value), kOK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(set.GetProperty("count", 2, &value), kErrInvalidArg);  // does not fit
  EXPECT_EQ(set.GetProperty("absent", 4, &value), kErrFailed);
  EXPECT_EQ(set.GetProperty(nullptr, 4, &value), kErrInvalidArg);
  EXPECT_EQ(set.SetProperty("k", 3, nullptr), kErrInvalidArg);
  EXPECT_EQ(set.GetPropertyType("count"), PropertyType::Data);  // not text
  // Binary data is given as text in hexadecimal, two digits a byte in stored order.
  RObject<CString> hex(set.GetPropertyValue("count"));
  EXPECT_STREQ(hex->GetChars(), "01000000");

  set.Set("year", "2024");
  set.Set("site", "https://example.org");
  set.Set("title", "A");
  set.Set("title", "B");  // replaces in place
  EXPECT_EQ(set.GetPropertyType("year"), PropertyType::Integer);
  EXPECT_EQ(set.GetPropertyType("site"), PropertyType::Url);
  EXPECT_EQ(set.GetPropertyType("title"), PropertyType::Text);
  // The four are count, year, site and title: the refused "k" and the second "title" add nothing.
  EXPECT_EQ(set.GetCount(), 4u);
  RObject<CString> title(set.GetPropertyValue("title"));
  EXPECT_STREQ(title->GetChars(), "B");
  const char* description = set.GetPropertyDescription("my.key");
  EXPECT_STREQ(description, "my.key");
  // Comparing two const char pointers with EXPECT_EQ compares addresses, so the second call has to
  // return the very same text, not an equal one.
  EXPECT_EQ(set.GetPropertyDescription("my.key"), description);  // stable text
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
struct TypeCase {
  const char* name;
  const char* key;
  const char* value;
  uint32_t type;
};

// GoogleTest finds this overload through the type's namespace; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PropertyTypeGuess : public testing::TestWithParam<TypeCase> {};

// Values the inspector acts on (documents, links) get their own types; everything else is text,
// numbers or dates.
TEST_P(PropertyTypeGuess, FromTheKeyAndTheText) {
  EXPECT_EQ(CPropertySet::GuessType(GetParam().key, GetParam().value), GetParam().type);
}

// Several rows mark a border between types: XHTML counts as Html although an XML declaration and a
// comment come first, tags inside a sentence leave it Text, and "-2024" is an Integer while "-"
// alone is not.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertyTypeGuess,
    testing::Values(
        TypeCase{"XmpPacket", "xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>", PropertyType::Xml},
        TypeCase{"XmlDocument", "comment", "<?xml version=\"1.0\"?>\n<notes><n>1</n></notes>", PropertyType::Xml},
        TypeCase{"HtmlDocument", "com.apple.quicktime.information", "<!DOCTYPE html><html><body>Hi</body></html>",
                 PropertyType::Html},
        TypeCase{"HtmlAfterWhiteSpaceInCapitals", "comment", " \r\n\t<HTML><BODY>Hi</BODY></HTML>", PropertyType::Html},
        TypeCase{"XhtmlBehindADeclaration", "comment",
                 "<?xml version=\"1.0\"?><!-- made by hand --><html xmlns=\"http://www.w3.org/1999/xhtml\"/>",
                 PropertyType::Html},
        TypeCase{"MarkupInsideText", "title", "A <b>bold</b> title", PropertyType::Text},
        TypeCase{"AngleBracketOnly", "title", "<", PropertyType::Text},
        TypeCase{"Link", "site", "https://example.org/a", PropertyType::Url},
        TypeCase{"Number", "year", "-2024", PropertyType::Integer},
        TypeCase{"MinusAlone", "title", "-", PropertyType::Text}, TypeCase{"Empty", "title", "", PropertyType::Text},
        TypeCase{"CreationTime", "creation_time", "2024-05-01T10:00:00.000000Z", PropertyType::Date}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// The texts are std::string because one row holds a NUL byte, at which a plain C string would end.
struct Utf8Case {
  const char* name;
  std::string in;
  std::string out;
};

class Utf8Repair : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, ReplacesInvalidSequences) {
  EXPECT_EQ(SanitizeUtf8(GetParam().in), GetParam().out);
  EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(GetParam().in)));
}

// EF BF BD is U+FFFD, the replacement character, and each rejected byte gets one: the cut-off E2
// 82 gives two and the surrogate ED A0 80 gives three. A NUL is replaced as well. In that row "b"
// is a literal of its own, since directly after \xBD it would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Repair,
                         testing::Values(Utf8Case{"Ascii", "title", "title"},
                                         Utf8Case{"Valid", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x8E\xAC",
                                                  "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x8E\xAC"},
                                         Utf8Case{"Latin1", "K\xF6ln", "K\xEF\xBF\xBDln"},
                                         Utf8Case{"Truncated", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
                                         Utf8Case{"Overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                         Utf8Case{"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                                         Utf8Case{"Nul", std::string("a\0b", 3),
                                                  "a\xEF\xBF\xBD"
                                                  "b"}),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
