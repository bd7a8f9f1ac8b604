#pragma once
// The one place for file-system paths: text operations on UTF-8 path strings with "/" as the
// separator, and a handful of file operations over POSIX and std::filesystem. Every operation is
// static and reports failure by its result (false, 0, empty), never by an exception. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace Zell {

class DPath {
 public:
  static constexpr char kSeparator = '/';
  // Deepest nesting RemoveFolderRecursively enters.
  static constexpr int kMaxRemoveDepth = 32767;

  // Text operations. The extension is looked for in the last path component only, and a dot that
  // starts the component (".hidden") is part of the name, not an extension separator.
  static std::string Combine(const std::string& folder, const std::string& name);  // "" folder: name
  static std::string Folder(const std::string& path);     // "/a/b.txt" -> "/a"; "/a" -> "/"; "b" -> ""
  static std::string Filename(const std::string& path);   // text after the last "/"
  static std::string Extension(const std::string& path);  // without the dot; "" when none
  static std::string PathWithoutExtension(const std::string& path);
  static std::string FilenameWithoutExtension(const std::string& path);
  // An empty extension removes the extension; a leading "." of the extension is not doubled.
  static std::string ChangeExtension(const std::string& path, const std::string& extension);
  // ASCII letters compare without case; false when the path has no extension.
  static bool HasExtension(const std::string& path, const std::string& extension);

  // File-system operations.
  static bool Exists(const std::string& path);  // follows links; false for ""
  // valid is false when the path exists but its kind cannot be read.
  static bool IsFolder(const std::string& path, bool& valid);
  static bool IsFolder(const std::string& path);
  // Creates the folder and its missing parents; true when a folder is there afterwards. Logs
  // "Failed to create folder: %s" only when it could not be made (an existing folder is success).
  static bool CreateFolder(const std::string& path);
  // A new empty file; never opens an existing file or follows a link at the path. Logs
  // "failed to create placeholder file: %s" on failure.
  static bool CreatePlaceholderFile(const std::string& path);
  // Writes data through a DTemporaryFile beside path renamed over it, so that a reader (or a link
  // planted at path) never sees a partial file. Mode 0600.
  static bool WriteFileAtomically(const std::string& path, const std::string& data);
  // Size in bytes; 0 and "Unable to get file size due to error: %d" (errno) when it cannot be opened.
  static std::int64_t FileSize(const std::string& path);
  // Every entry joined to the folder, "." and ".." included, in the order the system lists them.
  static std::vector<std::string> ContentsOfFolder(const std::string& folder);
  // True when nothing is left at the path (a link is removed, not its target).
  static bool RemoveFile(const std::string& path);
  static bool RemoveFolder(const std::string& path);  // an empty folder
  // Removes the tree without ever following a symbolic link out of it, holding one open folder at a
  // time whatever its depth. Refuses "", "/" and the home folder. depth counts the nesting of the
  // call; a tree reaching deeper than kMaxRemoveDepth is not removed. Every refusal and failure is
  // logged.
  static bool RemoveFolderRecursively(const std::string& path, int depth = 0);
  // True for "", the root and the home folder, by any spelling or link that names them.
  static bool IsProtectedFromRemoval(const std::string& path);
  static std::string AbsolutePath(const std::string& path);  // lexically normal; "" on failure

  // Local date and time in the user's regional form with a four-digit year and the seconds
  // ("31.12.2015 23:59:58"); "" when the file status cannot be read. The creation date is the file's
  // birth where the file system keeps it, else the status-change time.
  static std::string CreationDateString(const std::string& path);
  static std::string ModificationDateString(const std::string& path);

  // A private per-user folder (mode 0700) with a trailing "/": "$XDG_RUNTIME_DIR/tavrel/" when that
  // is usable, else a folder made by mkdtemp under the system temporary folder for this process
  // (removed at exit). "" when none can be made.
  static std::string UserTemporaryFolder();
  // The XDG user folders, without a trailing "/"; "" when unknown.
  static std::string UserDesktopFolder();
  static std::string UserDocumentsFolder();
  static std::string UserVideosFolder();
  static std::string UserMusicFolder();
  static std::string UserPicturesFolder();
  static std::string UserHomeFolder();
};

}  // namespace Zell
