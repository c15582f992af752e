#include "media_description.hpp"

#include <vector>

#include "common/text.hpp"
#include "procs/procs.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {
namespace {

// What the interface reads of a description: the format's and each stream's facts, whether a
// video stream is a cover picture, and the tags it shows (a stream's language, title and file
// name, the format's tags of the metadata fields).
constexpr const char* kFacts =
    "stream=index,codec_type,codec_name,width,height,avg_frame_rate,r_frame_rate,channels,"
    "sample_rate,bit_rate,bits_per_raw_sample,bits_per_sample,duration"
    ":stream_disposition=attached_pic"
    ":format=duration,format_name,format_long_name,bit_rate";
constexpr const char* kShownTags =
    ":stream_tags=language,title,filename,mimetype"
    ":format_tags=title,artist,album,comment,date";

// "8 MiB"; a limit that is no whole number of MiB in bytes.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  if (bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MiB";
  return std::to_string(bytes) + " byte";
}

}  // namespace

Result<std::string> media_description(const std::string& path, std::size_t limit) {
  const std::vector<std::vector<std::string>> selections = {
      {"-show_format", "-show_streams"},
      {"-show_entries", std::string(kFacts) + kShownTags},
      {"-show_entries", kFacts},
  };
  for (const std::vector<std::string>& selection : selections) {
    procs::RunRequest request;
    request.id = "probe-" + path;
    request.program = procs::sidecar("ffprobe");
    request.args = {"-v", "error", "-print_format", "json"};
    request.args.insert(request.args.end(), selection.begin(), selection.end());
    request.args.push_back(path);
    request.output_limit = limit;
    const procs::RunOutcome outcome = run_then_forget(request);
    if (!outcome) return outcome.error();
    if (!outcome.value().output_cut) return utf8_lossy(outcome.value().output);
  }
  return Error("La descrizione di " + utf8_lossy(path) + " supera " + size_text(limit) +
               " anche senza i metadati: il file non è stato letto");
}

}  // namespace morfanto::commands::media
