// The problem report: the form as sent to a loopback server and read by a strict multipart reader,
// the codes each track list gives, and what a reply opens: a redirect only as https on a support
// host, an HTML page only as a private file of ours. Nothing is handed to the desktop: the
// workspace's launcher is replaced.

#include <gtest/gtest.h>

#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MultipartForm.h"
#include "app/LoopbackHttpServer.h"
#include "app/application/DApp.h"
#include "app/workspace/DWorkspace.h"
#include "core/object/DCreate.h"
#include "core/values/FourCC.h"
#include "document/document/SDocument.h"
#include "media/asset/MoxAsset.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/FourCC.h"
#include "support/AlertRecorder.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/WaitUntil.h"

namespace Mox = Quillmarsh::Mox;
using namespace std::chrono_literals;
using tavrel::test::FormFields;

namespace {

constexpr const char* kContentType = "multipart/form-data; boundary=----TavrelFormBoundaryihYiBhLVzi4BJHcE";
const std::string kSupportHost = "support.example.test";

std::shared_ptr<MoxAudioTrack> AudioTrack(const char* code) {
  auto track = Zell::DCreate<MoxAudioTrack>();
  track->format = static_cast<MoxAudioFormat>(Zell::StringToFourCC(code));
  return track;
}

std::shared_ptr<MoxSubtitleTrack> SubtitleTrack(const char* code) {
  auto track = Zell::DCreate<MoxSubtitleTrack>();
  track->format = static_cast<int32_t>(Zell::StringToFourCC(code));
  return track;
}

class ProblemReportTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Zell::DApp());  // the reply reaches the UI thread through its queue
    ASSERT_FALSE(pages.Path().empty());
    previousService = SDocument::SetProblemReportService({server.Url("/tavrel"), {kSupportHost}, pages.Path()});
    previousLauncher =
        Zell::DWorkspace::SetLauncher({[this](const QUrl& url) {
                                         opened.push_back(url.toString(QUrl::FullyEncoded).toStdString());
                                         return launches;
                                       },
                                       nullptr});
    document->presentation = presentation;
    presentation->asset = asset;
  }
  void TearDown() override {
    SDocument::SetProblemReportService(previousService);
    Zell::DWorkspace::SetLauncher(previousLauncher);
  }

  // The fields of the body as the strict reader sees them.
  static FormFields Fields(const std::string& body) {
    auto fields = tavrel::test::ParseMultipartForm(kContentType, body);
    EXPECT_TRUE(fields) << body;
    return fields.value_or(FormFields());
  }
  static std::string Field(const FormFields& fields, const std::string& name) {
    for (const auto& [key, value] : fields)
      if (key == name) return value;
    return "<absent>";
  }
  std::string PagePath() const { return pages.At(SDocument::kProblemReportErrorPage); }

  tavrel::test::HttpReplyHolder reply;
  tavrel::test::LoopbackHttpServer server{[this](const tavrel::test::HttpRequestSeen&) { return reply.Get(); }};
  tavrel::test::TemporaryFolder pages{"tavrel-report-pages"};  // mkdtemp: mode 0700
  std::shared_ptr<SDocument> document = Zell::DCreate<SDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
  std::shared_ptr<MoxAsset> asset = Zell::DCreate<MoxAsset>();
  std::vector<std::string> opened;
  bool launches = true;  // what the desktop answers when asked to open something
  tavrel::test::AlertRecorder recorder;
  std::vector<std::string>& alerts = recorder.alerts;  // "title | message | informative"
  SDocument::ProblemReportSettings previousService;
  Zell::DWorkspace::Launcher previousLauncher;
};

TEST_F(ProblemReportTest, TheFormReachesTheServerByteForByteAndReadsAsFourFields) {
  document->path_ = std::string("/media/Holiday.clip/take 2.MOV");
  auto video = Zell::DCreate<MoxVideoTrack>();
  video->format = static_cast<int>(Mox::FourCC("avc1"));
  asset->videoTrack = video;
  asset->audioTracks = std::vector<std::shared_ptr<MoxAudioTrack>>{AudioTrack("sowt"), AudioTrack("mp4a")};
  asset->subtitleTracks = std::vector<std::shared_ptr<MoxSubtitleTrack>>{SubtitleTrack("tx3g")};
  tavrel::test::LogCapture log;
  document->ReportProblemFile("");
  ASSERT_TRUE(tavrel::test::WaitUntil([&] { return log.Contains("Report Problem File: Received Code: 200"); }))
      << log.Text();

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/tavrel");
  EXPECT_EQ(requests[0].Header("Content-Type"), kContentType);
  const std::string B = "------TavrelFormBoundaryihYiBhLVzi4BJHcE";
  auto part = [&](const std::string& name, const std::string& value) {
    return "\r\n" + B + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
  };
  const std::string expected = part("file_extension", "MOV") + part("video_codec", "avc1") +
                               part("audio_codecs", "sowt,mp4a") + part("subtitle_formats", "tx3g") + "\r\n" + B +
                               "--\r\n\r\n";
  EXPECT_EQ(requests[0].body, expected);
  EXPECT_TRUE(log.Contains("Report Problem File: Sent Request: " + expected));

  const auto fields = tavrel::test::ParseMultipartForm(requests[0].Header("Content-Type"), requests[0].body);
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields, (FormFields{{"file_extension", "MOV"},
                                 {"video_codec", "avc1"},
                                 {"audio_codecs", "sowt,mp4a"},
                                 {"subtitle_formats", "tx3g"}}));
  // Declared with the body's full line, as at first, the form has no delimiter a server can find.
  EXPECT_FALSE(tavrel::test::ParseMultipartForm("multipart/form-data; boundary=" + B, requests[0].body));
}

TEST_F(ProblemReportTest, EachTrackListGivesItsCodesJoinedByCommas) {
  struct Row {
    const char* label;
    std::vector<const char*> audio;
    const char* expected;
  };
  for (const Row& row : {Row{"none", {}, ""}, Row{"one", {"sowt"}, "sowt"}, Row{"two", {"sowt", "mp4a"}, "sowt,mp4a"},
                         Row{"three", {"lpcm", "ac-3", "sowt"}, "lpcm,ac-3,sowt"}}) {
    SCOPED_TRACE(row.label);
    std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
    for (const char* code : row.audio) tracks.push_back(AudioTrack(code));
    asset->audioTracks = tracks;
    const FormFields fields = Fields(document->ProblemReportBody(""));
    EXPECT_EQ(Field(fields, "audio_codecs"), row.expected);
    EXPECT_EQ(Field(fields, "video_codec"), "") << "no video track";
    EXPECT_EQ(Field(fields, "file_extension"), "") << "no path";
    EXPECT_EQ(Field(fields, "additional_info"), "<absent>");
  }
}

TEST_F(ProblemReportTest, TheTextIsSentAsAFifthFieldWithLineBreaksAsSpaces) {
  document->path_ = std::string("/media/clip");
  const std::string B = "------TavrelFormBoundaryihYiBhLVzi4BJHcE";
  // A line break followed by the delimiter would otherwise end the part and forge the next one.
  const std::string text = "It stops.\r\n" + B + "\r\nContent-Disposition: form-data; name=\"file_extension\"\n";
  const FormFields fields = Fields(document->ProblemReportBody(text));
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"file_extension", ""}));
  EXPECT_EQ(fields[4].first, "additional_info");
  EXPECT_EQ(fields[4].second, "It stops.  " + B + "  Content-Disposition: form-data; name=\"file_extension\" ");
}

// The extension goes as a type of file only, and the text loses whatever it quotes of the path, its
// folder or its name: nothing of the user's folders and names leaves the machine.
TEST_F(ProblemReportTest, NothingOfThePathGoesInTheExtensionOrTheText) {
  struct Row {
    const char* label;
    std::string path, text, extension, sent;
  };
  const std::string file = "/home/anna/Private/Diagnosis Letter.mov";
  const Row rows[] = {
      {"the error's own text", file, "No usable audio or video could be found.", "mov",
       "No usable audio or video could be found."},
      {"the whole path", file, "Cannot open " + file + ": no media", "mov", "Cannot open : no media"},
      {"the path and the reason", file, file + "\nNo usable audio", "mov", " No usable audio"},
      {"the folder", file, "The folder /home/anna/Private is slow", "mov", "The folder  is slow"},
      {"the name", file, "Diagnosis Letter.mov has no video", "mov", " has no video"},
      {"the name without extension", file, "Diagnosis Letter: broken", "mov", ": broken"},
      {"nothing left", file, file, "mov", "<absent>"},
      {"a short name stays in words", "/m/ab.mov", "about a cab", "mov", "about a cab"},
      {"the root folder", "/clip.mp4", "/ is full", "mp4", "/ is full"},
      {"a dot that ends no type", "/m/Brief an.Frau Nowak", "", "", "<absent>"},
      {"a backup mark", "/m/clip.mp4~", "", "", "<absent>"},
      {"sixteen letters", "/m/clip.abcdefghijklmnop", "", "abcdefghijklmnop", "<absent>"},
      {"seventeen letters", "/m/clip.abcdefghijklmnopq", "", "", "<absent>"},
      {"capitals and digits", "/m/take 2.MP4", "", "MP4", "<absent>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    document->path_ = row.path;
    const FormFields fields = Fields(document->ProblemReportBody(row.text));
    EXPECT_EQ(Field(fields, "file_extension"), row.extension);
    EXPECT_EQ(Field(fields, "additional_info"), row.sent);
  }
}

TEST_F(ProblemReportTest, AnEscapedHttpsRedirectFromTheServerOpensUnescaped) {
  reply.Set(tavrel::test::HttpReply::Make(
      200, "OK", R"({"Success":true,"Redirect":"https:\/\/support.example.test\/case\/42?ref=a\/b"})",
      "Content-Type: application/json\r\n"));
  document->ReportProblemFile("The file did not open.");
  ASSERT_TRUE(tavrel::test::WaitUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://support.example.test/case/42?ref=a/b"}));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Field(Fields(requests[0].body), "additional_info"), "The file did not open.");
}

TEST_F(ProblemReportTest, RedirectsOpenOnlyAsHttpsOnASupportHost) {
  struct Row {
    const char* label;
    std::string body;
    bool opens;
  };
  for (const Row& row : {
           Row{"support host", R"({"Success":1,"Redirect":"https://support.example.test/x"})", true},
           Row{"host in capitals", R"({"Success":1,"Redirect":"HTTPS://Support.Example.Test/x"})", true},
           Row{"file", R"({"Success":1,"Redirect":"file:\/\/\/etc\/passwd"})", false},
           Row{"plain http", R"({"Success":1,"Redirect":"http://support.example.test/x"})", false},
           Row{"other host", R"({"Success":1,"Redirect":"https://elsewhere.test/x"})", false},
           Row{"support host as user name",
               R"({"Success":1,"Redirect":"https://support.example.test@elsewhere.test/"})", false},
           Row{"longer host", R"({"Success":1,"Redirect":"https://support.example.test.elsewhere.test/"})", false},
       }) {
    SCOPED_TRACE(row.label);
    opened.clear();
    tavrel::test::LogCapture log;
    SDocument::HandleReportProblemResponse(row.body, 200, "");
    EXPECT_EQ(opened.size(), row.opens ? 1u : 0u);
    if (!row.opens) {
      EXPECT_TRUE(log.Contains("Report Problem File: refused to open")) << log.Text();
    }
  }
}

TEST_F(ProblemReportTest, ASuccessWithoutRedirectOrAPlainReplyOpensNothing) {
  tavrel::test::LogCapture log;
  SDocument::HandleReportProblemResponse(R"({"Success":true})", 200, "");
  EXPECT_TRUE(log.Contains("Report Problem File: Unable to extract response URL.")) << log.Text();
  SDocument::HandleReportProblemResponse("Service Unavailable", 503, "");
  SDocument::HandleReportProblemResponse("", 408, "Timeout");
  EXPECT_TRUE(opened.empty());
  // A reply that is both is a success only: no page is written.
  SDocument::HandleReportProblemResponse(R"(<html>{"Success":true,"Redirect":"file:///x"}</html>)", 200, "");
  EXPECT_TRUE(opened.empty());
  struct stat status {};
  EXPECT_NE(lstat(PagePath().c_str(), &status), 0);
}

// A report the service never took, or whose reply shows the user nothing, is told in an alert; one
// it took (a redirect, its own page) is not.
TEST_F(ProblemReportTest, AReportThatCannotBeDeliveredSaysSoInAnAlert) {
  const std::string notSent = "Error | The problem report could not be sent. | Please try again later.";
  std::string gone;
  {
    tavrel::test::LoopbackHttpServer closed{
        [](const tavrel::test::HttpRequestSeen&) { return tavrel::test::HttpReply::Make(200, "OK", ""); }};
    gone = closed.Url("/tavrel");
  }
  struct Row {
    const char* label;
    std::string address;  // "" the fixture's server
    int status;
    std::string body;
    bool told;
  };
  const Row rows[] = {
      {"nobody listens", gone, 200, "", true},
      {"plain error text", "", 503, "Service Unavailable", true},
      {"empty success", "", 200, "", true},
      {"redirect", "", 200, R"({"Success":true,"Redirect":"https://support.example.test/case/1"})", false},
      {"service's page", "", 500, "<html>sorry</html>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    alerts.clear();
    auto service = SDocument::ProblemReportService();
    service.reportAddress = row.address.empty() ? server.Url("/tavrel") : row.address;
    SDocument::SetProblemReportService(service);
    reply.Set(tavrel::test::HttpReply::Make(row.status, "Status", row.body));
    tavrel::test::LogCapture log;
    document->ReportProblemFile("");
    ASSERT_TRUE(tavrel::test::WaitUntil([&] { return log.Contains("Report Problem File: Received Code: "); }))
        << log.Text();
    EXPECT_EQ(alerts, row.told ? std::vector<std::string>{notSent} : std::vector<std::string>{});
  }
}

// Every reply that shows the user nothing says so in an alert: a refusal, a page that is not the
// service's or none, a page that cannot be saved or opened. JSON's white space around the colon is
// JSON still.
TEST_F(ProblemReportTest, EachReplyThatShowsNothingIsToldAndWhiteSpaceIsJson) {
  struct Row {
    const char* label;
    std::string body;
    bool privateFolder, desktopOpens;
    std::string alert;  // the message, "" for none
    size_t opened;
  };
  const std::string page = "https://support.example.test/case/7";
  const Row rows[] = {
      {"refused", R"({"Success":false})", true, true, "The problem report could not be sent.", 0},
      {"refused with spaces", R"({ "Success" : false })", true, true, "The problem report could not be sent.", 0},
      {"refused as 0", R"({"Success":0,"Redirect":"https://support.example.test/x"})", true, true,
       "The problem report could not be sent.", 0},
      {"redirect after a space", R"({"Success":true,"Redirect": "https://support.example.test/case/7"})", true, true,
       "", 1},
      {"spaces and line breaks",
       "{\"Success\" :\ttrue,\r\n \"Redirect\"\n: \"https:\\/\\/support.example.test\\/case\\/7\"}", true, true, "", 1},
      {"no redirect", R"({"Success":true})", true, true,
       "The problem report was sent, but the support service named no page to show.", 0},
      {"an empty redirect", R"({"Success":true,"Redirect":"","x":"https://support.example.test/"})", true, true,
       "The problem report was sent, but the support service named no page to show.", 0},
      {"a refused host", R"({"Success":true,"Redirect":"https://elsewhere.test/x"})", true, true,
       "The problem report was sent, but the page it answered with is not the support service's.", 0},
      {"the desktop opens no page", R"({"Success":true,"Redirect":"https://support.example.test/case/7"})", true, false,
       "The problem report was sent, but its page could not be opened.", 1},
      {"the page cannot be saved", "<html>sorry</html>", false, true,
       "The support service's answer could not be saved to be shown.", 0},
      {"the saved page does not open", "<html>sorry</html>", true, false,
       "The support service's answer could not be opened.", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    alerts.clear();
    opened.clear();
    launches = row.desktopOpens;
    ASSERT_EQ(chmod(pages.Path().c_str(), row.privateFolder ? 0700 : 0755), 0);
    SDocument::HandleReportProblemResponse(row.body, 200, "");
    EXPECT_EQ(opened.size(), row.opened);
    if (row.opened == 1 && row.body.find("<html>") == std::string::npos) EXPECT_EQ(opened[0], page);
    if (row.alert.empty()) {
      EXPECT_TRUE(alerts.empty()) << alerts.front();
    } else {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].rfind("Error | " + row.alert + " | ", 0), 0u) << alerts[0];
    }
  }
}

TEST_F(ProblemReportTest, AnHtmlReplyIsAPrivateNewFileThatIsOpened) {
  reply.Set(tavrel::test::HttpReply::Make(500, "Internal Server Error", "<html><body>first</body></html>"));
  document->ReportProblemFile("");
  ASSERT_TRUE(tavrel::test::WaitUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, (std::vector<std::string>{Zell::DWorkspace::FileAddress(PagePath())}));
  EXPECT_EQ(tavrel::test::TemporaryFolder::Read(PagePath()), "<html><body>first</body></html>");
  struct stat status {};
  ASSERT_EQ(lstat(PagePath().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // A link planted in place of the page is replaced, never written through.
  const std::string target = pages.Write("target.txt", "keep");
  ASSERT_EQ(unlink(PagePath().c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), PagePath().c_str()), 0);
  SDocument::HandleReportProblemResponse("<html>second</html>", 500, "");
  EXPECT_EQ(tavrel::test::TemporaryFolder::Read(target), "keep");
  ASSERT_EQ(lstat(PagePath().c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(tavrel::test::TemporaryFolder::Read(PagePath()), "<html>second</html>");
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ProblemReportTest, AFolderOthersMayEnterGetsNoPageAndOpensNothing) {
  ASSERT_EQ(chmod(pages.Path().c_str(), 0755), 0);
  tavrel::test::LogCapture log;
  SDocument::HandleReportProblemResponse("<html>page</html>", 500, "");
  EXPECT_TRUE(opened.empty());
  struct stat status {};
  EXPECT_NE(lstat(PagePath().c_str(), &status), 0);
  EXPECT_TRUE(log.Contains("is not a private folder")) << log.Text();
}

}  // namespace
