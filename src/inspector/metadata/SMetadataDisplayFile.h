#pragma once
// The files through which the inspector shows a metadata item's text in the browser
// ("<identifier>.metadata.html" and ".metadata.xml"). The text comes from the media file, so the
// files live in a folder of the user's own (mode 0700: "metadata" in the private runtime folder, or
// else a folder made with mkdtemp for this run) and each write replaces the file through a
// temporary and a rename: a link planted under the name is replaced, never followed. Line feeds are
// written as CR LF. UI thread only.

#include <string>

class SMetadataDisplayFile {
 public:
  static constexpr const char* kHtmlSuffix = ".metadata.html";
  static constexpr const char* kXmlSuffix = ".metadata.xml";
  // The folder's name in the private runtime folder.
  static constexpr const char* kFolderName = "metadata";

  // The private folder, made when missing; "" when none can be had (logged).
  static std::string Folder();
  // The text with every line feed written as carriage return and line feed.
  static std::string WithCrLf(const std::string& text);
  // Replaces the file of that plain name (no folder part) in Folder() with the text, CR LF line ends,
  // readable by the user alone. The path written, or "" when it could not be written (logged).
  static std::string Write(const std::string& fileName, const std::string& text);
};
