// Decoding the stream with ffmpeg and averaging its spectrum. Both pipes are drained together in
// one poll loop, so neither can fill up and stall ffmpeg; the samples go straight into blocks as
// they arrive, overlapping ffmpeg's decoding. Frame positions depend on the total length, which
// is known only at the end of the stream, so the transforms follow it, spread over the pool.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/child.hpp"
#include "common/text.hpp"
#include "spectrum/frame_source.hpp"
#include "spectrum/sample_blocks.hpp"
#include "spectrum/spectrum.hpp"

namespace morfanto::native::spectrum {
namespace {

constexpr std::size_t kFrame = 8192;
constexpr std::size_t kMaxFrames = 400;
// Only the last line of the error stream is used; a bounded tail keeps a chatty decoder cheap.
constexpr std::size_t kErrorTail = 64 * 1024;

std::string decimal(std::uint32_t value) {
  char digits[16];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// "file:" and an absolute path: ffmpeg then reads neither a protocol ("pipe:", "concat:") nor an
// option from the name, whatever it is.
Result<std::string> input_url(const std::string& input) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(input, error);
  if (error) return Error(system_error_text(error.value()));
  return "file:" + absolute.string();
}

std::vector<std::string> ffmpeg_arguments(const std::string& url,
                                          std::optional<std::uint32_t> stream_index) {
  std::vector<std::string> args = {"-hide_banner", "-nostdin", "-v", "error", "-i", url};
  if (stream_index) {
    args.push_back("-map");
    args.push_back("0:" + decimal(*stream_index));
  }
  args.insert(args.end(), {"-t", "600", "-ac", "1", "-f", "f32le", "pipe:1"});
  return args;
}

// The last line of the error stream; a final line feed does not start another line.
std::string last_line(const std::string& bytes) {
  std::string text = utf8_lossy(bytes);
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  const std::size_t feed = text.rfind('\n');
  return feed == std::string::npos ? text : text.substr(feed + 1);
}

// Reads the child's output into `samples` and the tail of its error stream into `errors` until
// both pipes end.
Status drain(const StartedChild& child, SampleBlocks& samples, std::string& errors) {
  pollfd fds[2] = {{child.output.get(), POLLIN, 0}, {child.error.get(), POLLIN, 0}};
  int open = 2;
  char error_buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Error(system_error_text(errno));
    }
    for (pollfd& entry : fds) {
      if (entry.fd < 0 || entry.revents == 0) continue;
      ssize_t got;
      if (entry.fd == child.output.get()) {
        const std::span<std::uint8_t> space = samples.free_space();
        got = ::read(entry.fd, space.data(), space.size());
        if (got > 0) samples.commit(static_cast<std::size_t>(got));
      } else {
        got = ::read(entry.fd, error_buffer, sizeof error_buffer);
        if (got > 0) {
          errors.append(error_buffer, static_cast<std::size_t>(got));
          if (errors.size() > 2 * kErrorTail) errors.erase(0, errors.size() - kErrorTail);
        }
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Error(system_error_text(errno));
      if (got == 0) {
        entry.fd = -1;
        --open;
      }
    }
  }
  return Unit{};
}

}  // namespace

Result<std::vector<double>> average_spectrum(const std::string& ffmpeg, const std::string& input,
                                             std::optional<std::uint32_t> stream_index) {
  auto url = input_url(input);
  if (!url) return std::move(url).error();
  auto child = start_child(ffmpeg, ffmpeg_arguments(url.value(), stream_index));
  if (!child) return std::move(child).error().context("Impossibile avviare FFmpeg");
  // A larger pipe lets ffmpeg write in bigger steps (ignored where the system refuses).
  ::fcntl(child->output.get(), F_SETPIPE_SZ, 1 << 20);

  SampleBlocks samples;
  std::string errors;
  if (auto drained = drain(child.value(), samples, errors); !drained) {
    end_child(child->pid);
    return std::move(drained).error();
  }
  auto status = wait_child(child->pid);
  if (!status) return std::move(status).error();
  // Killed from outside (out of memory, most often), ffmpeg says nothing of it itself.
  if (WIFSIGNALED(status.value())) {
    const std::string ended =
        "FFmpeg è terminato per il segnale " + signal_description(WTERMSIG(status.value()));
    return Error(errors.empty() ? ended : "FFmpeg: " + last_line(errors) + "\n" + ended);
  }
  if (!WIFEXITED(status.value()) || WEXITSTATUS(status.value()) != 0) {
    return Error("FFmpeg: " +
                 (errors.empty() ? std::string("errore di decodifica") : last_line(errors)));
  }

  FrameSource source;
  source.samples = samples.samples();
  source.copy = [&samples](std::size_t start, std::size_t count, float* out) {
    samples.copy(start, count, out);
  };
  return average_power_db(source, kFrame, kMaxFrames);
}

}  // namespace morfanto::native::spectrum
