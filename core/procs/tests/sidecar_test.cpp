// Finding the tools that ship beside the executable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text.hpp"
#include "procs/tests/run_helpers.hpp"

namespace morfanto::test {

using namespace procs;
namespace {

namespace fs = std::filesystem;

// /proc/self/exe links to the running test binary, so its parent is the folder where the plain and
// suffixed candidates are expected.
fs::path executable_folder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Files placed beside the test executable for one case, removed afterwards.
struct PlacedFiles {
  // Every placed path; the destructor removes them in this order, so a case that stops on a failed
  // assertion still cleans up when the object goes out of scope.
  std::vector<fs::path> paths;
  ~PlacedFiles() {
    for (const fs::path& path : paths) fs::remove(path);
  }
  void script(const fs::path& path, const std::string& output) {
    paths.push_back(path);
    // The output is written inside single quotes, so it must not itself contain a single quote.
    std::ofstream(path) << "#!/bin/sh\nexec printf %s '" << output << "'\n";
    // The owner can run it; group and others can only read it.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  void dangling_link(const fs::path& path) {
    paths.push_back(path);
    // The target never exists, so the name is present but leads to no file; such a plain name must
    // be passed over for the suffixed one.
    fs::create_symlink(path.string() + "-missing-target", path);
  }
};

// Which of the two candidate files a case places beside the executable.
enum class Present { Neither, Plain, Suffixed, Both, DanglingPlainAndSuffixed };

TEST(SidecarTest, PrefersThePlainNameThenTheSuffixedNameThenTheBareName) {
  struct Case {
    Present present;
    std::string expected;  // "plain", "suffixed" or "bare"
  };
  const std::vector<Case> cases = {
      {Present::Neither, "bare"},
      {Present::Plain, "plain"},
      {Present::Suffixed, "suffixed"},
      {Present::Both, "plain"},
      {Present::DanglingPlainAndSuffixed, "suffixed"},
  };
  const fs::path folder = executable_folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + " " + std::to_string(static_cast<int>(c.present)));
    // A fresh name per case, so no file left by another case or run can match.
    const std::string name = fresh_id("morfanto-sidecar-test");
    const fs::path plain = folder / name;
    const fs::path suffixed = folder / (name + std::string(sidecar_suffix()));
    PlacedFiles files;
    if (c.present == Present::Plain || c.present == Present::Both) files.script(plain, "plain");
    if (c.present == Present::DanglingPlainAndSuffixed) files.dangling_link(plain);
    if (c.present == Present::Suffixed || c.present == Present::Both ||
        c.present == Present::DanglingPlainAndSuffixed)
      files.script(suffixed, "suffixed");

    // Running the returned path shows, by what it prints, which script was chosen.
    const std::string path = sidecar(name);
    const RunOutcome outcome = run(RunRequest{fresh_id("sidecar"), path, {}, {}, {}});
    // With neither file present the bare name comes back unchanged, and since no program by that
    // name exists, starting it fails with ENOENT.
    if (c.expected == "bare") {
      EXPECT_EQ(path, name);
      ASSERT_NE(failure_text(outcome), nullptr);
      EXPECT_EQ(*failure_text(outcome),
                "Impossibile avviare " + name + ": " + system_error_text(ENOENT));
    } else {
      EXPECT_EQ(path, (c.expected == "plain" ? plain : suffixed).string());
      const RunSuccess* success = success_of(outcome);
      ASSERT_NE(success, nullptr) << *failure_text(outcome);
      EXPECT_EQ(bytes_text(success->output), c.expected);
    }
  }
}

TEST(SidecarTest, SuffixIsADashAndTheTargetTriple) {
  const std::string_view suffix = sidecar_suffix();
  ASSERT_GT(suffix.size(), 1u);
  EXPECT_EQ(suffix.front(), '-');
  // A dash followed by a target triple, in which "-linux-" is expected to appear.
  EXPECT_NE(suffix.find("-linux-"), std::string_view::npos) << suffix;
}

TEST(SidecarTest, LooksInTheGivenFolder) {
  const fs::path folder = fs::temp_directory_path() / fresh_id("morfanto-sidecar-dir");
  fs::create_directories(folder);
  PlacedFiles files;
  // Only the suffixed name exists in this folder, so sidecar_in must return it.
  files.script(folder / ("tool" + std::string(sidecar_suffix())), "x");
  EXPECT_EQ(sidecar_in(folder.string(), "tool"),
            (folder / ("tool" + std::string(sidecar_suffix()))).string());
  // A name with no file in the folder comes back bare.
  EXPECT_EQ(sidecar_in(folder.string(), "other"), "other");
  // Pushed after the script, so the destructor removes the script first and then the now empty
  // folder.
  files.paths.push_back(folder);
}

}  // namespace
}  // namespace morfanto::test
