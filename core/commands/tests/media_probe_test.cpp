// The media description (the ffprobe command's body), bounded: a description past the limit is
// asked again for what the interface reads, and a file whose tags hold tens of megabytes costs
// the driver a bounded amount of memory.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "commands/media/media_description.hpp"
#include "driver_client.hpp"
#include "media_test_folder.hpp"
#include "proc_files.hpp"

namespace morfanto::test {
namespace {

using commands::media::media_description;

// A one-second FLAC in Matroska with Italian audio and the given format tags, each value made of
// `bytes` bytes of 0x01 (six characters each in ffprobe's JSON), or given as text.
void make_tagged(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& tags,
                 const std::string& folder) {
  const std::string metadata = folder + "/tags.txt";
  {
    std::ofstream out(metadata, std::ios::binary);
    out << ";FFMETADATA1\n";
    for (const auto& [key, value] : tags) out << key << "=" << value << "\n";
  }
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=duration=1 -i '" + metadata +
      "' -map 0 -map_metadata 1 -metadata:s:a:0 language=ita -c:a flac '" + path + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
}

std::string controls(std::size_t bytes) { return std::string(bytes, '\x01'); }

// The keys of `object`'s member `name`; none when it is missing.
std::set<std::string> keys_of(const Json& object, const std::string& name) {
  std::set<std::string> keys;
  const auto member = object.find(name);
  if (member != object.end() && member->is_object())
    for (auto it = member->begin(); it != member->end(); ++it) keys.insert(it.key());
  return keys;
}

TEST(MediaDescription, PastTheLimitItKeepsWhatTheInterfaceReads) {
  TestFolder folder;
  constexpr std::size_t kLimit = 64 * 1024;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> tags;
    std::set<std::string> format_tags;
    bool stream_language;
  };
  const Case cases[] = {
      {"small tags: the whole description",
       {{"title", "Prova"}, {"note", "breve"}},
       {"ENCODER", "NOTE", "title"},
       true},
      {"a large tag the interface does not show: the shown ones stay",
       {{"title", "Prova"}, {"note", controls(100'000)}},
       {"title"},
       true},
      {"a large tag the interface shows: no tags",
       {{"TITLE", controls(100'000)}, {"artist", "Qualcuno"}},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "brano.mkv";
    make_tagged(path, c.tags, folder.path().string());
    auto description = media_description(path, kLimit);
    ASSERT_TRUE(description) << description.error().message();
    ASSERT_LE(description.value().size(), kLimit);
    const Json probe = Json::parse(description.value());
    ASSERT_EQ(probe["streams"].size(), 1u);
    const Json& stream = probe["streams"][0];
    EXPECT_EQ(stream["index"], 0);
    EXPECT_EQ(stream["codec_name"], "flac");
    EXPECT_EQ(stream["codec_type"], "audio");
    EXPECT_EQ(stream["sample_rate"], "44100");
    EXPECT_EQ(stream["channels"], 1);
    EXPECT_EQ(stream["disposition"]["attached_pic"], 0);
    EXPECT_EQ(keys_of(stream, "tags").contains("language"), c.stream_language);
    EXPECT_EQ(probe["format"]["format_name"], "matroska,webm");
    EXPECT_EQ(probe["format"]["format_long_name"], "Matroska / WebM");
    EXPECT_EQ(probe["format"]["duration"], "1.000000");
    EXPECT_TRUE(probe["format"].contains("bit_rate"));
    EXPECT_EQ(keys_of(probe["format"], "tags"), c.format_tags);
  }
}

TEST(MediaDescription, PastTheLimitEvenWithoutTagsTheFileIsRefused) {
  TestFolder folder;
  const std::string path = folder / "brano.mkv";
  make_tagged(path, {{"title", "Prova"}}, folder.path().string());
  auto description = media_description(path, 200);
  ASSERT_FALSE(description);
  EXPECT_EQ(description.error().message(),
            "La descrizione di " + path +
                " supera 200 byte anche senza i metadati: il file non "
                "è stato letto");
  // A file the prober cannot read still gives the prober's error.
  const std::string missing = folder / "manca.mkv";
  EXPECT_EQ(media_description(missing).error().message(), missing + ": No such file or directory");
}

// The driver's peak resident memory, in KiB.
long peak_kib(pid_t pid) {
  const std::string status = read_proc_file("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmHWM:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// Two 15 MiB tags make 180 MB of JSON; the whole of it cost the driver 649 MiB. The real bound
// and the real ffprobe, through the dispatcher.
TEST(MediaDescription, ATagOfMegabytesCostsTheDriverABoundedAmount) {
  TestFolder folder;
  const std::string path = folder / "etichette.mkv";
  make_tagged(path, {{"note", controls(15 << 20)}, {"title", controls(15 << 20)}},
              folder.path().string());
  DriverClient driver;
  const Json answer = driver.call("ffprobe", {{"path", path}}, std::chrono::minutes(5));
  ASSERT_EQ(error_of(answer), "");
  const Json probe = Json::parse(answer["ok"].get<std::string>());
  EXPECT_EQ(probe["streams"][0]["codec_name"], "flac");
  EXPECT_EQ(probe["format"]["duration"], "1.000000");
  EXPECT_EQ(keys_of(probe["format"], "tags"), std::set<std::string>{});
  const long peak = peak_kib(driver.pid());
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak, 200 * 1024);
  std::cout << "[ measured ] driver peak " << peak / 1024 << " MiB\n";
}

}  // namespace
}  // namespace morfanto::test
