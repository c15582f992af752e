// The failure text of real ffmpeg 5.1 failures. Each error stream below is what ffmpeg printed
// (its last lines) when run as ffmpeg_run runs it, "-loglevel level+warning" first, with the
// command in the comment above it; each row gives the line a job card shows. The window runs in
// the user's locale while ffmpeg prints the system's texts in English, so every table holds in an
// Italian locale as in the C locale.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "procs/error_tail.hpp"

namespace morfanto::test {
namespace {

// Switches the process's locale for the scope, as the window's toolkit does at start.
class ScopedLocale {
 public:
  // Takes the name of the locale in force before switching. The name is copied into a std::string
  // because the pointer setlocale returns may be overwritten by the next setlocale call.
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    // setlocale returns null when the named locale is not installed, and the process's locale is
    // then left unchanged. ok_ records which case happened, so expect_in_force can fail the test
    // with the locale's name rather than letting the tables run under the wrong locale.
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  // Restores the saved name whether or not the switch succeeded. When it failed, the locale was
  // never changed, so this sets the same locale again.
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool ok() const { return ok_; }

 private:
  // Declared before ok_, so it is filled in the initializer list from the locale in force at
  // construction, before the constructor body switches it.
  std::string previous_;
  // Stays false until the constructor body learns whether setlocale accepted the name.
  bool ok_ = false;
};

// "C" runs first and then Italian. Each test switches to one locale per loop pass and restores the
// original when that pass's ScopedLocale ends, so the second pass starts from the process's own
// locale.
const char* const kLocales[] = {"C", "it_IT.UTF-8"};

// Fails the test when the locale is missing (scripts/deps installs it), and proves that the
// locale is in force: under Italian the system's own texts are not ffmpeg's.
void expect_in_force(const char* locale, const ScopedLocale& scoped) {
  // A missing locale is a failure, not a skip, so a table that passes only under "C" cannot go
  // unnoticed.
  ASSERT_TRUE(scoped.ok()) << locale << " is not installed";
  // Compares the system's text for ENOSPC with the English text ffmpeg prints. Under "C" they
  // match, so english is true. Under it_IT.UTF-8 the system gives a translated text, so english is
  // false and locale == "C" is false too. Either way the expectation below holds only when the
  // locale really took effect.
  const bool english = std::string(std::strerror(ENOSPC)) == "No space left on device";
  // On mismatch, the message shows the text the system actually gave.
  EXPECT_EQ(english, std::string(locale) == "C") << std::strerror(ENOSPC);
}

// Returns the text after the last newline. When there is none, rfind gives npos and npos + 1 wraps
// to 0, so the whole text comes back. For example, "a\nb" gives "b" and "abc" gives "abc". Text
// ending in a newline would give an empty string.
std::string last_line(const std::string& text) { return text.substr(text.rfind('\n') + 1); }

// One recorded error stream. label names the case in the trace, tail is the stream as the program
// printed it, and shown is the line expected last in the failure text.
struct Recorded {
  std::string label;
  std::string tail;
  std::string shown;
};

// In each row, shown is one line of tail with its level tag removed. The tag is dropped at the
// line's start or after a bracketed context such as "[libx264 @ ...]", and that context is kept.
// The shown line is not always the last error line. In the segment row, the "File too large" line
// is chosen over the later trailer line that ends in "Invalid argument". In the x265 and Svt rows,
// an encoder library's own line is chosen over ffmpeg's "Cannot open" and "Error initializing"
// lines that follow it.
const std::vector<Recorded> kFfmpegFailures = {
    // -i in.mp4 -c copy -f segment -segment_time 5 p-%03d.mkv
    {"a segment (mkv) past the file-size limit",
     "[segment @ 0x558934254b40] [error] Failure occurred when ending segment 'p-000.mkv'\n"
     "[error] av_interleaved_write_frame(): File too large\n"
     "[error] Error writing trailer of p-%03d.mkv: Invalid argument\n",
     "av_interleaved_write_frame(): File too large"},
    // -i in.mp4 -vn o.wav
    {"a wav past the file-size limit",
     "[error] av_interleaved_write_frame(): File too large\n"
     "[error] Error writing trailer of o.wav: File too large\n"
     "[error] Error closing file o.wav: File too large\n",
     "Error closing file o.wav: File too large"},
    // -i in.mp4 -an o.gif
    {"a gif past the file-size limit",
     "[error] av_interleaved_write_frame(): File too large\n"
     "[error] Error writing trailer of o.gif: File too large\n"
     "[error] Error closing file o.gif: File too large\n",
     "Error closing file o.gif: File too large"},
    // -i in.mp4 -f matroska o.mkv
    {"an mkv past the file-size limit, ending with status 0",
     "[error] Error writing trailer of o.mkv: File too large\n"
     "[error] Error closing file o.mkv: File too large\n",
     "Error closing file o.mkv: File too large"},
    // -i in.mp4 -f mp4 /dev/full
    {"an mp4 onto a full disk",
     "[error] Could not write header for output file #0 (incorrect codec parameters ?): No space "
     "left on device\n"
     "[error] Error initializing output stream 0:0 -- \n"
     "[aac @ 0x55d820f869c0] [warning] 2 frames left in the queue on closing\n",
     "Could not write header for output file #0 (incorrect codec parameters ?): No space left on "
     "device"},
    // -i in.mp4 -vn -c:a libmp3lame -f mp3 /dev/full
    {"an mp3 onto a full disk, ending with status 0",
     "[error] Error writing trailer of /dev/full: No space left on device\n"
     "[error] Error closing file /dev/full: No space left on device\n",
     "Error closing file /dev/full: No space left on device"},
    // -i in.mp4 -c:a libmp3lame -ar 7 o.mp3
    {"libmp3lame at 7 Hz",
     "[libmp3lame @ 0x55fa5414a8c0] [error] Specified sample rate 7 is not supported\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
     "[libmp3lame @ 0x55fa5414a8c0] Specified sample rate 7 is not supported"},
    // -i in.mp4 -vn -c:a libopus -ar 44100 o.opus
    {"libopus at 44100 Hz",
     "[libopus @ 0x561fec468340] [error] Specified sample rate 44100 is not supported\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
     "[libopus @ 0x561fec468340] Specified sample rate 44100 is not supported"},
    // -f lavfi -i testsrc=size=161x121 -c:v libx264 -pix_fmt yuv420p o.mp4
    {"libx264 at an odd size",
     "[libx264 @ 0x55f8c6904680] [error] width not divisible by 2 (161x121)\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
     "[libx264 @ 0x55f8c6904680] width not divisible by 2 (161x121)"},
    // -f lavfi -i testsrc=size=161x121 -c:v libx265 -pix_fmt yuv420p o.mp4
    {"libx265 at an odd size",
     "x265 [info]: HEVC encoder version 3.5+1-f0c1022b6\n"
     "x265 [info]: build info [Linux][GCC 12.2.0][64 bit] 8bit+10bit+12bit\n"
     "x265 [info]: using cpu capabilities: MMX2 SSE2Fast LZCNT SSSE3 SSE4.2 AVX FMA3 BMI2 AVX2\n"
     "x265 [error]: Picture width must be an integer multiple of the specified chroma subsampling\n"
     "x265 [error]: Picture height must be an integer multiple of the specified chroma "
     "subsampling\n"
     "[libx265 @ 0x55a57067e680] [error] Cannot open libx265 encoder.\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
     "x265 [error]: Picture height must be an integer multiple of the specified chroma "
     "subsampling"},
    // -f lavfi -i testsrc=size=161x121 -c:v libsvtav1 o.mp4
    {"libsvtav1 at an odd size",
     "Svt[info]: -------------------------------------------\n"
     "Svt[info]: SVT [version]:\tSVT-AV1 Encoder Lib v1.4.1\n"
     "Svt[info]: SVT [build]  :\tGCC 12.2.0\t 64 bit\n"
     "Svt[info]: -------------------------------------------\n"
     "Svt[error]: Error Instance 1: Source Width must be even for YUV_420 colorspace\n"
     "Svt[error]: Error Instance 1: Source Height must be even for YUV_420 colorspace\n"
     "[libsvtav1 @ 0x55c5cc187640] [error] Error setting encoder parameters: bad parameter "
     "(0x80001005)\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
     "Svt[error]: Error Instance 1: Source Height must be even for YUV_420 colorspace"},
    // -i in.mp4 -c:v libx264 -crf abc o.mp4
    {"a crf that is not a number",
     "[libx264 @ 0x55faefc6af40] [Eval @ 0x7fff71420530] [error] Undefined constant or missing '(' "
     "in 'abc'\n"
     "[libx264 @ 0x55faefc6af40] [error] Unable to parse option value \"abc\"\n"
     "[libx264 @ 0x55faefc6af40] [error] Error setting option crf to value abc.\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
     "[aac @ 0x55faefc7b440] [warning] 2 frames left in the queue on closing\n",
     "[libx264 @ 0x55faefc6af40] Error setting option crf to value abc."},
    // -i in.mp4 -c:v libvpx-vp9 -crf 99 o.webm
    {"a crf out of range",
     "[libopus @ 0x561258585d00] [warning] No bit rate set. Defaulting to 64000 bps.\n"
     "[libvpx-vp9 encoder @ 0x561258565900] [error] Value 99.000000 for parameter 'crf' out of "
     "range [-1 - 63]\n"
     "[libvpx-vp9 encoder @ 0x561258565900] [error] Error setting option crf to value 99.\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
     "[libopus @ 0x561258585d00] [warning] 1 frames left in the queue on closing\n",
     "[libvpx-vp9 encoder @ 0x561258565900] Error setting option crf to value 99."},
    // -i in.mp4 -c:v libx264 -preset nosuch o.mp4
    {"an unknown preset",
     "x264 [error]: invalid preset 'nosuch'\n"
     "[libx264 @ 0x55873f394480] [error] Error setting preset/tune nosuch/(null).\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
     "[aac @ 0x55873f3a2440] [warning] 2 frames left in the queue on closing\n",
     "x264 [error]: invalid preset 'nosuch'"},
    // -i half.mp4 o.mkv
    {"an mp4 cut in half",
     "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55a8ba03d0c0] [error] moov atom not found\n"
     "[error] /tmp/prova/half.mp4: Invalid data found when processing input\n",
     "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55a8ba03d0c0] moov atom not found"},
    // -i noisy.m4a -vn -c:a libmp3lame -ar 7 o.mp3 (AAC through -bsf:a noise=amount=3)
    {"damaged AAC into libmp3lame at 7 Hz",
     "[aac @ 0x558377c8a080] [warning] Sample rate index in program config element does not match "
     "the sample rate index configured by the container.\n"
     "[aac @ 0x558377c8a080] [error] decode_pce: Input buffer exhausted before END element found\n"
     "[error] Error while decoding stream #0:0: Operation not permitted\n"
     "[aac @ 0x558377c8a080] [error] Prediction is not allowed in AAC-LC.\n"
     "[error] Error while decoding stream #0:0: Invalid data found when processing input\n"
     "[error] Error while decoding stream #0:0: Invalid data found when processing input\n"
     "[aac @ 0x558377c8a080] [error] channel element 2.8 is not allocated\n"
     "[error] Error while decoding stream #0:0: Invalid data found when processing input\n"
     "[aac @ 0x558377c8a080] [error] invalid band type\n"
     "[error] Error while decoding stream #0:0: Invalid data found when processing input\n"
     "[aac @ 0x558377c8a080] [error] Number of bands (17) exceeds limit (13).\n"
     "[error] Error while decoding stream #0:0: Invalid data found when processing input\n"
     "[libmp3lame @ 0x558377c87f40] [error] Specified sample rate 7 is not supported\n"
     "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
     "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
     "[libmp3lame @ 0x558377c87f40] Specified sample rate 7 is not supported"},
    // -i noisy.mp4 -c:a libmp3lame o.mp3
    {"damaged AAC, too many decoding errors (status 69)",
     "[aac @ 0x560450a0dc40] [error] Prediction is not allowed in AAC-LC.\n"
     "[error] Error while decoding stream #0:1: Invalid data found when processing input\n"
     "[aac @ 0x560450a0dc40] [error] channel element 2.8 is not allocated\n"
     "[error] Error while decoding stream #0:1: Invalid data found when processing input\n"
     "[aac @ 0x560450a0dc40] [error] invalid band type\n"
     "[error] Error while decoding stream #0:1: Invalid data found when processing input\n"
     "[aac @ 0x560450a0dc40] [error] Number of bands (17) exceeds limit (13).\n"
     "[error] Error while decoding stream #0:1: Invalid data found when processing input\n"
     "[warning] Output file is empty, nothing was encoded (check -ss / -t / -frames parameters if "
     "used)\n",
     "[aac @ 0x560450a0dc40] Number of bands (17) exceeds limit (13)."},
    // -f concat -safe 0 -i list.txt -c copy o.mp3 (a.oga, b.oga)
    {"two Vorbis .oga copied into mp3",
     "[mp3 @ 0x5633253dec00] [error] Invalid audio stream. Exactly one MP3 audio stream is "
     "required.\n"
     "[error] Could not write header for output file #0 (incorrect codec parameters ?): Invalid "
     "argument\n"
     "[error] Error initializing output stream 0:0 -- \n"
     "[error] \n",
     "[mp3 @ 0x5633253dec00] Invalid audio stream. Exactly one MP3 audio stream is required."},
    // -i subs.mp4 -map 0 -c copy o.mkv
    {"mov_text copied into mkv",
     "[matroska @ 0x556ebdeb6980] [error] Subtitle codec 94213 is not supported.\n"
     "[error] Could not write header for output file #0 (incorrect codec parameters ?): Function "
     "not implemented\n"
     "[error] Error initializing output stream 0:2 -- \n"
     "[error] \n",
     "[matroska @ 0x556ebdeb6980] Subtitle codec 94213 is not supported."},
    // -i in.flac -c copy o.mp4
    {"flac copied into mp4",
     "[mp4 @ 0x55c30b570800] [warning] track 0: codec frame size is not set\n"
     "[mp4 @ 0x55c30b570800] [error] flac in MP4 support is experimental, add '-strict -2' if you "
     "want to use it.\n"
     "[error] Could not write header for output file #0 (incorrect codec parameters ?): "
     "Experimental feature\n"
     "[error] Error initializing output stream 0:0 -- \n"
     "[error] \n",
     "[mp4 @ 0x55c30b570800] flac in MP4 support is experimental, add '-strict -2' if you want to "
     "use it."},
    // -i nosuch.mp4 o.mp4
    {"a missing input", "[error] /tmp/prova/nosuch.mp4: No such file or directory\n",
     "/tmp/prova/nosuch.mp4: No such file or directory"},
    // -i in.mp4 /nonexistent/dir/o.mp4
    {"an output in a missing folder", "[error] /nonexistent/dir/o.mp4: No such file or directory\n",
     "/nonexistent/dir/o.mp4: No such file or directory"},
    // -i a.oga -f s16le -ar 0 -i /dev/null -filter_complex [0:a][1:a]concat=n=2:v=0:a=1[a] -map [a]
    // o.mp3
    {"an audio input without a sample rate",
     "[graph_0_in_1_0 @ 0x55d3ba132f80] [error] Error applying options to the filter.\n"
     "[error] Error reinitializing filters!\n"
     "[error] Error while filtering: Numerical result out of range\n"
     "[warning] Finishing stream 0:0 without any data written to it.\n"
     "[abuffer @ 0x55d3ba133b40] [error] Value inf for parameter 'time_base' out of range [0 - "
     "2.14748e+09]\n"
     "[abuffer @ 0x55d3ba133b40] [error] Value inf for parameter 'time_base' out of range [0 - "
     "2.14748e+09]\n"
     "[abuffer @ 0x55d3ba133b40] [error] Error setting option time_base to value 1/0.\n"
     "[graph_0_in_1_0 @ 0x55d3ba133a40] [error] Error applying options to the filter.\n"
     "[error] Error configuring filter graph\n",
     "[abuffer @ 0x55d3ba133b40] Error setting option time_base to value 1/0."},
    // -i in.wav -af asetrate=0 o.mp3
    {"a filter option out of range",
     "[warning] Guessed Channel Layout for Input Stream #0.0 : mono\n"
     "[asetrate @ 0x56097bd9dbc0] [error] Value 0.000000 for parameter 'sample_rate' out of range "
     "[1 - 2.14748e+09]\n"
     "[asetrate @ 0x56097bd9dbc0] [error] Error setting option sample_rate to value 0.\n"
     "[Parsed_asetrate_0 @ 0x56097bda0780] [error] Error applying options to the filter.\n"
     "[AVFilterGraph @ 0x56097bd77940] [error] Error initializing filter 'asetrate' with args '0'\n"
     "[error] Error reinitializing filters!\n"
     "[error] Failed to inject frame into filter network: Numerical result out of range\n"
     "[fatal] Error while processing the decoded data for stream #0:0\n",
     "[asetrate @ 0x56097bd9dbc0] Error setting option sample_rate to value 0."},
    // -i in.mp4 -vf nosuchfilter o.mp4
    {"an unknown filter",
     "[AVFilterGraph @ 0x55a22f3abd80] [error] No such filter: 'nosuchfilter'\n"
     "[error] Error reinitializing filters!\n"
     "[error] Failed to inject frame into filter network: Invalid argument\n"
     "[fatal] Error while processing the decoded data for stream #0:0\n"
     "[aac @ 0x55a22e977080] [warning] 2 frames left in the queue on closing\n",
     "[AVFilterGraph @ 0x55a22f3abd80] No such filter: 'nosuchfilter'"},
    // -i in.mp4 -vf scale=w=abc o.mp4
    {"a filter option that does not parse",
     "[Parsed_scale_0 @ 0x55ce4f590bc0] [error] Invalid size 'abc'\n"
     "[AVFilterGraph @ 0x55ce4ffa3140] [error] Error initializing filter 'scale' with args "
     "'w=abc'\n"
     "[error] Error reinitializing filters!\n"
     "[error] Failed to inject frame into filter network: Invalid argument\n"
     "[fatal] Error while processing the decoded data for stream #0:0\n"
     "[aac @ 0x55ce4f56e080] [warning] 2 frames left in the queue on closing\n",
     "[Parsed_scale_0 @ 0x55ce4f590bc0] Invalid size 'abc'"},
    // -i in.mp4 -filter_complex [0:v]split[a][b] -map [a] o.mp4
    {"an unconnected filter output", "[fatal] Filter split has an unconnected output\n",
     "Filter split has an unconnected output"},
    // -i in.mp4 -nosuchopt 1 o.mp4
    {"an unknown option",
     "[error] Unrecognized option 'nosuchopt'.\n"
     "[fatal] Error splitting the argument list: Option not found\n",
     "Unrecognized option 'nosuchopt'."},
};

// Every recorded failure is checked under both locales, because the expected lines must not depend
// on the language the system's own texts are in.
TEST(FailureText, RealFfmpegFailuresShowTheLineThatNamesTheCause) {
  for (const char* locale : kLocales) {
    const ScopedLocale scoped(locale);
    expect_in_force(locale, scoped);
    for (const Recorded& failure : kFfmpegFailures) {
      SCOPED_TRACE(std::string(locale) + ": " + failure.label);
      // The second argument is the program name. The result can hold several lines separated by
      // newlines, and the line that names the cause is the last of them.
      const std::string text = procs::failure_text(failure.tail, "ffmpeg");
      // The whole text is streamed on failure, so the lines kept above the shown one can be seen
      // as well.
      EXPECT_EQ(last_line(text), failure.shown) << text;
      // At most three newlines means at most four lines: the shown line and up to three others
      // before it.
      EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 3) << text;
      // The level tags are ffmpeg's marks for us, not part of what it says.
      for (const char* tag : {"[error] ", "[warning] ", "[fatal] "}) {
        // Prepending a newline lets a tag at the very start of the text count as a line start. The
        // second search catches tags that follow a context bracket, as in "[aac @ 0x...] [warning]
        // ". Either form left in the text fails the check.
        EXPECT_FALSE(("\n" + text).find("\n" + std::string(tag)) != std::string::npos ||
                     text.find("] " + std::string(tag)) != std::string::npos)
            << tag << "in " << text;
      }
    }
  }
}

// Error streams without ffmpeg's level tags: ffmpeg run with a level of the caller's alone, and
// other programs, whose last line is shown unless an earlier one names a system cause.
TEST(FailureText, UntaggedStreamsShowTheirCauseOrTheirLastLine) {
  // These streams carry no "[error]" or "[warning]" marks, so the shown line is chosen from the
  // wording alone. In the first case the label calls the "Operation not permitted" line ffmpeg's
  // generic error, which is no cause. Both it and the closing "Conversion failed!" are passed over
  // for the encoder's line. In the third case, the English "No space left on device" line wins
  // over the later "Invalid argument" line, under Italian as under "C". For another program, the
  // last line is kept even when it names a system text. A "[warning]" mark is still removed when
  // no error line exists.
  const std::vector<Recorded> cases = {
      {"ffmpeg's generic error -1 is no cause",
       "[aac @ 0x5565] decode_pce: Input buffer exhausted before END element found\n"
       "Error while decoding stream #0:0: Operation not permitted\n"
       "[libmp3lame @ 0x5566] Specified sample rate 7 is not supported\n"
       "Error initializing output stream 0:0 -- Error while opening encoder for output stream "
       "#0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
       "Conversion failed!\n",
       "[libmp3lame @ 0x5566] Specified sample rate 7 is not supported"},
      {"a refused copy before ffmpeg's reports of its steps",
       "[mp3 @ 0x5633] Invalid audio stream. Exactly one MP3 audio stream is required.\n"
       "Could not write header for output file #0 (incorrect codec parameters ?): Invalid "
       "argument\nError initializing output stream 0:0 -- \nConversion failed!\n",
       "[mp3 @ 0x5633] Invalid audio stream. Exactly one MP3 audio stream is required."},
      {"a full disk named in English",
       "[segment @ 0x55c8] Failure occurred when ending segment 'p-000.mkv'\n"
       "av_interleaved_write_frame(): No space left on device\n"
       "Error writing trailer of p-%03d.mkv: Invalid argument\n",
       "av_interleaved_write_frame(): No space left on device"},
      {"another program's last line, whatever its reason",
       "whisper_init_from_file_with_params_no_state: loading model from 'ggml-base.bin'\n"
       "error: failed to read the audio: Invalid argument\n",
       "error: failed to read the audio: Invalid argument"},
      {"another program's single line", "Impossibile aprire l'immagine\n",
       "Impossibile aprire l'immagine"},
      {"warnings alone", "[warning] Output file is empty, nothing was encoded\n",
       "Output file is empty, nothing was encoded"},
  };
  // Each case is run once per locale, the same way as the recorded table.
  for (const char* locale : kLocales) {
    const ScopedLocale scoped(locale);
    expect_in_force(locale, scoped);
    for (const Recorded& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.label);
      // Only the last line is compared here, so the lines kept above the shown one are not checked
      // in these cases.
      EXPECT_EQ(last_line(procs::failure_text(c.tail, "ffmpeg")), c.shown);
    }
  }
}

// The shown line comes last, up to three others before it in their order, warnings among them.
TEST(FailureText, OtherLinesKeepTheirOrderAboveTheShownOne) {
  // Five lines, four of them tagged "[error]" and one tagged "[warning]". The libx264 line naming
  // the crf value is the one shown.
  const std::string tail =
      "[libx264 @ 0x55fa] [error] Unable to parse option value \"abc\"\n"
      "[libx264 @ 0x55fa] [error] Error setting option crf to value abc.\n"
      "[error] Error initializing output stream 0:0 -- Error while opening encoder for output "
      "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
      "[aac @ 0x55fb] [warning] 2 frames left in the queue on closing\n"
      "[error] Conversion failed!\n";
  // The expected text moves the crf line to the end and keeps "Unable to parse", "Error
  // initializing" and the aac warning above it in their original order, with all tags removed. The
  // closing "[error] Conversion failed!" does not appear. The lines are joined by newlines with
  // none after the last.
  EXPECT_EQ(procs::failure_text(tail, "ffmpeg"),
            "[libx264 @ 0x55fa] Unable to parse option value \"abc\"\n"
            "Error initializing output stream 0:0 -- Error while opening encoder for output "
            "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
            "[aac @ 0x55fb] 2 frames left in the queue on closing\n"
            "[libx264 @ 0x55fa] Error setting option crf to value abc.");
  // A stream that holds only a tagged empty line and a blank line has nothing to show. The result
  // is then a fixed Italian sentence built from the program name.
  EXPECT_EQ(procs::failure_text("[error] \n\n", "ffmpeg"), "ffmpeg è terminato con un errore");
  // When nothing else is there, both "Conversion failed!" lines come back, the tagged one without
  // its tag. Identical lines are not merged.
  EXPECT_EQ(procs::failure_text("Conversion failed!\n[error] Conversion failed!\n", "ffmpeg"),
            "Conversion failed!\nConversion failed!");
}

// signal_failure_text takes the tail, the program name and the signal number. Its last line names
// the program as given, so the full path is kept in the first case. It gives the signal's symbolic
// name, followed by an English description in parentheses under both locales.
TEST(FailureText, ASignalIsNamedAfterTheLinesOfTheTail) {
  for (const char* locale : kLocales) {
    const ScopedLocale scoped(locale);
    expect_in_force(locale, scoped);
    // An empty tail gives the signal line alone, with no newline before it.
    EXPECT_EQ(procs::signal_failure_text("", "/usr/bin/ffmpeg", SIGKILL),
              "/usr/bin/ffmpeg è terminato per il segnale SIGKILL (Killed)");
    // Of the two tail lines, the tagged warning is kept with its tag removed, above the signal
    // line. The progress line that ends in "\r\n" does not appear in the result.
    EXPECT_EQ(
        procs::signal_failure_text("[mp4 @ 0x5] [warning] track 0: codec frame size is not set\n"
                                   "frame=  12 fps=0.0 q=-1.0 size=N/A time=00:00:00.48\r\n",
                                   "ffmpeg", SIGSEGV),
        "[mp4 @ 0x5] track 0: codec frame size is not set\n"
        "ffmpeg è terminato per il segnale SIGSEGV (Segmentation fault)");
    // Any program name is used as given in the sentence, not only ffmpeg's, and SIGXFSZ gets its
    // own description.
    EXPECT_EQ(procs::signal_failure_text("", "whisper-cli", SIGXFSZ),
              "whisper-cli è terminato per il segnale SIGXFSZ (File size limit exceeded)");
  }
}

}  // namespace
}  // namespace morfanto::test
