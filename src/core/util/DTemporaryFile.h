#pragma once
// A file written under a temporary name beside its destination and renamed over it once complete, so
// that a reader (or a link planted at the destination) never meets a partial file. The one scheme of
// every such write in the program: the name is hidden and carries a marker and a random part that no
// user file has (".<name>.tavrel-tmp-" and six letters or digits; a long name is shortened to fit),
// the file is created new (O_EXCL, mode 0600) and locked for as long as its writer holds it, and
// RemoveLeftovers removes nothing but such names that no live writer can still hold. One thread per
// object.

#include <string>

namespace Zell {

class DTemporaryFile {
 public:
  // What a leftover must be older than before it is removed, in seconds: a writer between creating
  // its file and locking it is never mistaken for a killed one.
  static constexpr long kLeftoverAge = 5 * 60;

  // Creates the temporary beside destination; IsOpen tells whether that worked (errno says why not).
  explicit DTemporaryFile(const std::string& destination);
  // Removes the temporary unless it was committed.
  ~DTemporaryFile();
  DTemporaryFile(const DTemporaryFile&) = delete;
  DTemporaryFile& operator=(const DTemporaryFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The open, locked descriptor (read and write); -1 when none.
  int Descriptor() const { return fd_; }
  // The temporary's path, for writers that open it by name; "" when none was made.
  const std::string& Path() const { return path_; }
  const std::string& Destination() const { return destination_; }

  // Who may read the committed file: its owner alone (as created), or whoever a newly created file
  // of this process would let (0666 less the umask), as for a movie the user exports.
  enum class Access { kOwnerOnly, kAsNewFile };

  // Flushes the file to the disk and renames it over the destination. False (errno says why) when a
  // step failed; the temporary is gone either way.
  bool Commit(Access access = Access::kOwnerOnly);
  // Removes the temporary now.
  void Discard();

  // Removes the temporaries that writers of destination left when they were killed: regular files of
  // this user with exactly the temporary's name form, older than kLeftoverAge and locked by nobody.
  // Returns how many were removed.
  static int RemoveLeftovers(const std::string& destination);
  // Whether name (a file name without folder) has the temporary's form for destination.
  static bool IsTemporaryName(const std::string& destination, const std::string& name);

 private:
  void Close();

  std::string destination_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace Zell
