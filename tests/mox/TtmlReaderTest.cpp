#include <gtest/gtest.h>

#include <string>

#include "mox/subtitle/TtmlReader.h"

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;

namespace {

Status Read(const std::string& xml, TtmlDocument& doc) {
  std::string error;
  const Status s = ReadTtml(xml.data(), xml.size(), doc, error);
  if (s != kOK) {
    EXPECT_FALSE(error.empty());
  }
  return s;
}

}  // namespace

TEST(TtmlReader, ReadsParagraphsSpansBreaksAndRegions) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<tt xmlns="http://www.w3.org/ns/ttml" xmlns:tts="http://www.w3.org/ns/ttml#styling" xml:lang="en">
  <head><metadata><title>not a caption</title></metadata>
    <layout><region xml:id="bottom" tts:origin="10% 80%" tts:extent="80% 15%" tts:displayAlign="after"/></layout>
  </head>
  <body region="bottom"><div>
    <p begin="00:00:01.000" end="00:00:02.000">Hello</p>
    <p begin="2.5s" dur="500ms">  Two
       words<br/>and <span tts:color="red">a &amp; b</span>  </p>
    <p begin="4s" end="4s">empty span of time</p>
  </div></body>
</tt>)";
  TtmlDocument doc;
  ASSERT_EQ(Read(xml, doc), kOK);
  EXPECT_FALSE(doc.legacyNamespace);
  ASSERT_EQ(doc.cues.size(), 2u);
  EXPECT_EQ(doc.cues[0].text, "Hello");
  EXPECT_DOUBLE_EQ(doc.cues[0].begin, 1.0);
  EXPECT_DOUBLE_EQ(doc.cues[0].end, 2.0);
  EXPECT_EQ(doc.cues[0].region, "bottom");
  EXPECT_EQ(doc.cues[1].text, "Two words\nand a & b");
  EXPECT_DOUBLE_EQ(doc.cues[1].begin, 2.5);
  EXPECT_DOUBLE_EQ(doc.cues[1].end, 3.0);
  const TtmlRegion* region = doc.FindRegion("bottom");
  ASSERT_NE(region, nullptr);
  EXPECT_DOUBLE_EQ(region->originY, 80);
  EXPECT_DOUBLE_EQ(region->height, 15);
  EXPECT_EQ(region->displayAlign, "after");
}

TEST(TtmlReader, FrameTimesOfIttAndNestedOffsets) {
  // 00:00:01:15 at 30 frames is 1.5 s; a div's begin offsets its paragraphs; no end lasts on.
  const std::string xml = R"(<tt xmlns="http://www.w3.org/ns/ttml" xmlns:ttp="http://www.w3.org/ns/ttml#parameter"
      ttp:timeBase="smpte" ttp:frameRate="30" ttp:frameRateMultiplier="1000 1001">
  <body><div begin="10s">
    <p begin="00:00:01:15" end="00:00:02:00">Hello</p>
    <p begin="30f">open</p>
  </div></body></tt>)";
  TtmlDocument doc;
  ASSERT_EQ(Read(xml, doc), kOK);
  ASSERT_EQ(doc.cues.size(), 2u);
  EXPECT_NEAR(doc.cues[0].begin, 10 + 1 + 15 * 1.001 / 30, 1e-9);
  EXPECT_NEAR(doc.cues[0].end, 12, 1e-9);
  EXPECT_NEAR(doc.cues[1].begin, 10 + 1.001, 1e-9);
  EXPECT_EQ(doc.cues[1].end, -1);
}

TEST(TtmlReader, TimeExpressions) {
  TtmlTiming t;
  t.frameRate = 25;
  t.subFrameRate = 2;
  t.tickRate = 10000000;
  const struct {
    const char* text;
    double seconds;
  } good[] = {{"01:02:03", 3723}, {"00:00:01.25", 1.25}, {"00:00:01:05", 1.2}, {"00:00:01:05.1", 1.22}, {"1.5h", 5400},
              {"2m", 120},        {"250ms", 0.25},       {"50f", 2},           {"15000000t", 1.5},      {" 3s ", 3}};
  for (const auto& c : good) {
    double s = -1;
    EXPECT_TRUE(ParseTtmlTime(c.text, t, s)) << c.text;
    EXPECT_NEAR(s, c.seconds, 1e-9) << c.text;
  }
  for (const char* bad : {"", "5", "5x", "-1s", "1:2", "00:61:00", "aa:bb:cc", "00:00:01.5:03", "infs"}) {
    double s = 0;
    EXPECT_FALSE(ParseTtmlTime(bad, t, s)) << bad;
  }
}

TEST(TtmlReader, OlderNamespaceIsDfxpAndOtherXmlIsNotTtml) {
  TtmlDocument doc;
  ASSERT_EQ(
      Read(R"(<tt xmlns="http://www.w3.org/2006/10/ttaf1"><body><p begin="1s" end="2s">Hello</p></body></tt>)", doc),
      kOK);
  EXPECT_TRUE(doc.legacyNamespace);
  ASSERT_EQ(doc.cues.size(), 1u);
  EXPECT_EQ(Read(R"(<tt><body><p begin="1s" end="2s">Hello</p></body></tt>)", doc), kErrUnsupported);
  EXPECT_EQ(Read("<html/>", doc), kErrUnsupported);
  EXPECT_EQ(Read(R"(<tt xmlns="http://www.w3.org/ns/ttml"><p>)", doc), kErrDecoder);
  EXPECT_TRUE(doc.cues.empty());
}

TEST(TtmlReader, RefusesEntityExpansionExternalEntitiesAndOversizedInput) {
  const std::string laughs = R"(<?xml version="1.0"?>
<!DOCTYPE tt [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]>
<tt xmlns="http://www.w3.org/ns/ttml"><body><p begin="1s" end="2s">&c;</p></body></tt>)";
  const std::string external = R"(<?xml version="1.0"?>
<!DOCTYPE tt [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<tt xmlns="http://www.w3.org/ns/ttml"><body><p begin="1s" end="2s">&x;</p></body></tt>)";
  const std::string externalDtd = R"(<?xml version="1.0"?>
<!DOCTYPE tt SYSTEM "file:///etc/ttml.dtd">
<tt xmlns="http://www.w3.org/ns/ttml"><body><p begin="1s" end="2s">&x;</p></body></tt>)";
  TtmlDocument doc;
  for (const std::string* xml : {&laughs, &external, &externalDtd}) {
    EXPECT_EQ(Read(*xml, doc), kErrDecoder);
    EXPECT_TRUE(doc.cues.empty());
  }
  std::string big = R"(<tt xmlns="http://www.w3.org/ns/ttml"><body><p begin="1s" end="2s">)";
  big.append(kMaxTtmlBytes, ' ');
  EXPECT_EQ(Read(big, doc), kErrDecoder);
  std::string deep = R"(<tt xmlns="http://www.w3.org/ns/ttml"><body>)";
  for (int i = 0; i < kMaxTtmlDepth; ++i) deep += "<div>";
  EXPECT_EQ(Read(deep, doc), kErrDecoder);
}

TEST(TtmlReader, ReadsFilesAndReportsMissingOnes) {
  TtmlDocument doc;
  std::string error;
  EXPECT_EQ(ReadTtmlFile("/nonexistent/file.xml", doc, error), kErrIO);
  EXPECT_FALSE(error.empty());
}
