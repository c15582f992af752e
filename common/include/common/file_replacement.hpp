// Replacing a file's content so that a failure leaves the old content untouched: the data goes
// into a new hidden file in the target's folder, is flushed to the disk, and that file is renamed
// over the target in one step.
#pragma once

#include <string>

#include "common/result.hpp"
#include "common/unique_fd.hpp"

namespace morfanto {

// Creates the folders that a new file at `path` needs (nothing when it has no folder part).
// A failure is the system's text.
Status make_parent_folders(const std::string& path);

class FileReplacement {
 public:
  // Creates the new, empty file beside the target. The target is the path itself, or for a
  // symbolic link the file it names, so the link stays. A folder, a device, a FIFO or a socket
  // is refused, and so is an existing file that the user may not write. The new file's name is
  // short and does not grow with the target's, so any name the folder takes can be replaced.
  // Errors are the system's text (or not_a_regular_file) without the path.
  static Result<FileReplacement> begin(const std::string& path);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Without a commit the new file is deleted and the target stays as it was.
  ~FileReplacement();

  // The new file, open for writing at its start.
  int descriptor() const { return file_.get(); }

  // Gives the new file the target's permission bits (a new target keeps mode 0666 less the
  // umask), flushes it to the disk and renames it over the target. A failure is the system's
  // text; the new file is then deleted.
  Status commit();

 private:
  FileReplacement(std::string target, bool target_exists, unsigned permissions,
                  std::string temporary, UniqueFd file)
      : target_(std::move(target)),
        target_exists_(target_exists),
        permissions_(permissions),
        temporary_(std::move(temporary)),
        file_(std::move(file)) {}
  void discard();

  std::string target_;  // where the rename lands
  bool target_exists_ = false;
  unsigned permissions_ = 0;
  std::string temporary_;  // "" once committed or discarded
  UniqueFd file_;
};

}  // namespace morfanto
