// Test fixtures: a scratch folder, the child-process runner, images drawn with ImageMagick, the
// tool under test.
#pragma once

#include <string>
#include <vector>

#include "child_process.hpp"
#include "temporary_folder.hpp"

namespace morfanto::ocr::testing {

using morfanto::test::Finished;
using morfanto::test::run;

// A fresh folder under the temporary folder, removed with everything in it on destruction.
class ScratchFolder {
 public:
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  morfanto::test::TemporaryFolder folder_{"ocr-fixture-"};
  std::string path_ = folder_.path().string();
};

// The built morfanto-ocr.
std::string tool_path();

// A font that ships with fonts-dejavu-core.
std::string sans_font();

// Runs ImageMagick's convert with the arguments; throws when it fails.
void convert(const std::vector<std::string>& arguments);

// Inserts an Exif segment with the given orientation tag (1 to 8) into a JPEG file.
void add_exif_orientation(const std::string& jpeg_path, int orientation);

}  // namespace morfanto::ocr::testing
