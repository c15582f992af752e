// Runs one program for a job: start, register, read both streams, wait, and judge the outcome.
//
// Reading modes, chosen by the callbacks given:
//  - output-line callback: this thread reads standard output line by line and, after each line,
//    hands on the error segments already waiting;
//  - no callback: this thread reads standard output into the outcome's bytes (a program that
//    prints more than the request's output limit is killed);
//  - error-segment callback alone: a second thread reads standard output, and this thread hands on
//    every error segment as it comes.
// The error stream is always read by its own thread, which keeps the tail.
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "common/child.hpp"
#include "common/text.hpp"
#include "error_tail.hpp"
#include "procs.hpp"
#include "reader_thread.hpp"
#include "readers.hpp"
#include "registry.hpp"

namespace morfanto::procs {
namespace {

constexpr const char* kCancelled = "Annullato";

using Bytes = std::vector<std::uint8_t>;

std::string start_failure(const std::string& program, int error_number) {
  return "Impossibile avviare " + program + ": " + system_error_text(error_number);
}

// Waits until the child has ended but leaves it unreaped, so its number stays its own while the
// registry may still hold it. Returns 0 or the error number.
int wait_for_end(pid_t pid, siginfo_t& info) {
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Ends a run that cannot go on: kills its child, removes the run's entry and reaps the child.
void abandon(RunEntry& entry, pid_t pid) {
  ::kill(pid, SIGKILL);  // still unreaped, so the number is this child's
  siginfo_t info{};
  const bool ended = wait_for_end(pid, info) == 0;
  entry.leave();
  if (ended) reap(pid);
}

// Starts a reader thread; returns 0 or the error number that kept it from starting.
template <typename Result, typename Body>
int start_reader(std::optional<ReaderThread<Result>>& reader, Body body) {
  try {
    reader.emplace(std::move(body));
    return 0;
  } catch (const std::system_error& e) {
    return e.code().value() != 0 ? e.code().value() : EAGAIN;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

void hand_on(const LineCallback& callback, const std::string& segment) {
  if (callback) callback(std::string(trim_white_space(segment)));
}

}  // namespace

RunOutcome run(const RunRequest& request) {
  const JobId& id = request.id;
  // The entry comes before the check, so a kill of the id either finds this run or comes before
  // the check.
  RunEntry entry(id);
  if (is_cancelled(id)) return Error(kCancelled);

  auto started = start_child(request.program, request.args);
  if (!started)
    return Error("Impossibile avviare " + request.program + ": " + started.error().message());
  StartedChild& child = started.value();
  const pid_t pid = child.pid;
  entry.attach(pid);

  auto segments = std::make_shared<SegmentChannel>();
  std::optional<ReaderThread<std::string>> error_reader;
  if (const int e = start_reader(error_reader, [pipe = std::move(child.error), segments]() mutable {
        return line_reader(std::move(pipe), *segments);
      })) {
    abandon(entry, pid);
    return Error(start_failure(request.program, e));
  }

  Bytes output;
  std::optional<ReaderThread<Bytes>> output_reader;
  try {
    if (request.on_output_line) {
      read_output_lines(std::move(child.output), [&](const std::string& line) {
        request.on_output_line(line);
        for (const std::string& segment : segments->take_waiting())
          hand_on(request.on_error_segment, segment);
      });
      segments->close_receiver();  // segments still waiting are only in the tail
    } else if (request.on_error_segment) {
      if (const int e = start_reader(output_reader, [pipe = std::move(child.output)]() mutable {
            return byte_reader(std::move(pipe));
          })) {
        abandon(entry, pid);
        return Error(start_failure(request.program, e));
      }
      while (const std::optional<std::string> segment = segments->receive())
        hand_on(request.on_error_segment, *segment);
      output = output_reader->join();
    } else {
      segments->close_receiver();  // nobody takes segments; the tail has them
      output = byte_reader(std::move(child.output), request.output_limit);
    }
  } catch (...) {
    // A callback failed: stop the child before the readers are waited for.
    segments->close_receiver();
    abandon(entry, pid);
    throw;
  }

  const bool cut = request.output_limit > 0 && output.size() > request.output_limit;
  if (cut) ::kill(pid, SIGKILL);  // still unreaped, so the number is this child's

  siginfo_t info{};
  if (const int e = wait_for_end(pid, info)) {
    // The child cannot be waited for, so its number may be reused: drop it from the registry.
    entry.leave();
    error_reader->detach();
    return Error(system_error_text(e));
  }
  const bool killed = entry.leave();
  reap(pid);
  std::string tail = error_reader->join();

  if (killed || is_cancelled(id)) return Error(kCancelled);
  if (cut) {
    output.resize(request.output_limit);
    return RunSuccess{std::move(output), std::move(tail), true};
  }
  // An out-of-memory kill or a crash leaves no line of the program's own about it.
  if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
    return Error(signal_failure_text(tail, request.program, info.si_status));
  if (info.si_code != CLD_EXITED || info.si_status != 0)
    return Error(failure_text(tail, request.program));
  return RunSuccess{std::move(output), std::move(tail)};
}

}  // namespace morfanto::procs
