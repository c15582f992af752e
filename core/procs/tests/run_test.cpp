// Outcomes, error texts and the three ways of reading a child's output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/text.hpp"
#include "procs/tests/run_helpers.hpp"

namespace morfanto::test {

using namespace procs;
namespace {

// One failed run: the program actually started, the script handed to it with -c, the bytes the
// script writes to standard error, and the exact message the failure must carry.
struct FailureCase {
  std::string label;
  std::string program;
  std::string script;
  std::string error_bytes;  // $1 of the script
  std::string expected;
};

TEST(RunTest, FailedProgramsGiveTheirLastErrorLinesOrAGenericText) {
  // Writes $1 to standard error with nothing added, then exits with $2; the loop always passes "1"
  // as $2, so every case using this script ends with status 1.
  const std::string write_and_fail = "printf %s \"$1\" >&2; exit $2";
  const std::vector<FailureCase> cases = {
      {"status 3, silent", "/bin/sh", "exit 3", "", "/bin/sh è terminato con un errore"},
      {"bare program name", "sh", "exit 3", "", "sh è terminato con un errore"},
      {"ended by a signal", "/bin/sh", "kill -KILL $$", "",
       "/bin/sh è terminato per il segnale SIGKILL (Killed)"},
      {"ended by a signal after its error lines", "/bin/sh", "printf %s \"$1\" >&2; kill -TERM $$",
       "a\nb\n", "a\nb\n/bin/sh è terminato per il segnale SIGTERM (Terminated)"},
      {"last four lines", "/bin/sh", write_and_fail, "a\n\n  b  \r\nc\nd\ne\n", "b\nc\nd\ne"},
      {"fewer than four", "/bin/sh", write_and_fail, "one\ntwo\n", "one\ntwo"},
      {"progress CRs stay in the line", "/bin/sh", write_and_fail, "1%\r2%\r3%\n", "1%\r2%\r3%"},
      {"blank lines only", "/bin/sh", write_and_fail, " \n\t\n\r\n",
       "/bin/sh è terminato con un errore"},
      {"unicode white space trimmed", "/bin/sh", write_and_fail,
       "\xC2\xA0 z\xE3\x80\x80\n\xE2\x80\x83\n", "z"},
      {"invalid UTF-8 replaced", "/bin/sh", write_and_fail, "bad\xFF\n", "bad\xEF\xBF\xBD"},
      {"no final line feed", "/bin/sh", write_and_fail, "x\nlast words", "x\nlast words"},
      {"repeat counts skipped", "/bin/sh", write_and_fail,
       "a\nb\nc\nd\n    Last message repeated 1 times\nLast message repeated 12 times\n",
       "a\nb\nc\nd"},
      {"a repeat count with words is a message", "/bin/sh", write_and_fail,
       "Last message repeated many times\n", "Last message repeated many times"},
      {"stream mapping after the error skipped", "/bin/sh", write_and_fail,
       "  x: 1\nEmpty time specification\nCould not write header\nError initializing output\n"
       "Stream mapping:\n  Stream #0:0 -> #0:0 (copy)\n  Stream #0:1 (h264) -> scale:default\n"
       "    Last message repeated 1 times\n",
       "x: 1\nEmpty time specification\nCould not write header\nError initializing output"},
      {"an arrow outside the mapping stays", "/bin/sh", write_and_fail,
       "Stream mapping:\n  a -> b\nfailed: c -> d\n", "failed: c -> d"},
      {"nothing but noise", "/bin/sh", write_and_fail, "Last message repeated 3 times\n",
       "/bin/sh è terminato con un errore"},
      {"ffmpeg's status and statistics skipped, the system cause shown last", "/bin/sh",
       write_and_fail,
       "av_interleaved_write_frame(): No space left on device\n"
       "[segment @ 0x55c8475433c0] Failure occurred when ending segment 'p-000.mp4'\n"
       "Error writing trailer of p-%03d.mp4: Invalid argument\n"
       "frame=  170 fps=0.0 q=-1.0 Lsize=N/A time=00:00:06.80 bitrate=N/A speed= 306x    \r\n"
       "video:228kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: "
       "unknown\n"
       "Conversion failed!\n",
       "[segment @ 0x55c8475433c0] Failure occurred when ending segment 'p-000.mp4'\n"
       "Error writing trailer of p-%03d.mp4: Invalid argument\n"
       "av_interleaved_write_frame(): No space left on device"},
      {"a consequence gives way to its cause", "/bin/sh", write_and_fail,
       "[libmp3lame @ 0x5565] Specified sample rate 7 is not supported\n"
       "Error initializing output stream 0:0 -- Error while opening encoder for output stream "
       "#0:0\nx265 [info]: frame B: 90\nConversion failed!\n",
       "Error initializing output stream 0:0 -- Error while opening encoder for output stream "
       "#0:0\n"
       "[libmp3lame @ 0x5565] Specified sample rate 7 is not supported"},
      {"the last of several system causes", "/bin/sh", write_and_fail,
       "a: Permission denied\nb: No space left on device\nc\n",
       "a: Permission denied\nc\n"
       "b: No space left on device"},
      {"nothing but the failure", "/bin/sh", write_and_fail,
       "size=       0kB time=00:00:00.00\nConversion failed!\n", "Conversion failed!"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The error bytes become $1 and "1" becomes $2; scripts that do not read them ignore them.
    RunRequest request = shell(fresh_id("fail"), c.script, {c.error_bytes, "1"});
    // Replaces the "/bin/sh" set by shell() with the case's program, so the bare "sh" case must be
    // found by a search, and its message names the program exactly as it was given.
    request.program = c.program;
    const RunOutcome outcome = run(request);
    const std::string* text = failure_text(outcome);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, c.expected);
    // A failed run must be gone from the running list too.
    EXPECT_FALSE(is_running(request.id));
  }
}

TEST(RunTest, SuccessKeepsRawOutputBytesAndTheDecodedTail) {
  // $1 goes to standard output and $2 to standard error, both printed with %s so their bytes
  // arrive unchanged, including the invalid 0xFF byte and the CR LF.
  const RunOutcome outcome = run(shell(fresh_id("ok"), "printf %s \"$1\"; printf %s \"$2\" >&2",
                                       {"o\xFFut\r\n", "e\xFF\r\nlast"}));
  const RunSuccess* success = success_of(outcome);
  ASSERT_NE(success, nullptr) << *failure_text(outcome);
  EXPECT_EQ(bytes_text(success->output), "o\xFFut\r\n");
  // The tail, unlike the output, is decoded: the invalid byte becomes the three-byte replacement
  // sequence, while CR LF and the unterminated last piece stay as written.
  EXPECT_EQ(success->error_tail, "e\xEF\xBF\xBD\r\nlast");
}

TEST(RunTest, ChildGetsNullInputTheEnvironmentAndTheWorkingFolder) {
  // Set in this process before the run, so the child can only see it by inheriting the
  // environment; it is removed right after the run, before any assertion can return early.
  ASSERT_EQ(::setenv("MORFANTO_PROCS_PROBE", "presente", 1), 0);
  // readlink on fd 0 shows what the child's standard input is; pwd -P prints the working folder
  // with symlinks resolved.
  const RunOutcome outcome =
      run(shell(fresh_id("env"),
                "readlink /proc/self/fd/0; printf '%s\\n' \"$MORFANTO_PROCS_PROBE\"; pwd -P"));
  ::unsetenv("MORFANTO_PROCS_PROBE");
  const RunSuccess* success = success_of(outcome);
  ASSERT_NE(success, nullptr) << *failure_text(outcome);
  // canonical resolves symlinks the same way pwd -P does, so the paths compare equal even when the
  // current folder is reached through a link.
  const std::string folder = std::filesystem::canonical(std::filesystem::current_path()).string();
  EXPECT_EQ(bytes_text(success->output), "/dev/null\npresente\n" + folder + "\n");
}

TEST(RunTest, ChildStartsWithNoBlockedSignalDefaultSigpipeAndIgnoredSigxfsz) {
  // Blocking SIGUSR1 and ignoring SIGPIPE in the parent first means the child can only show an
  // empty blocked mask and a default SIGPIPE if the runner resets both; they are restored right
  // after the run.
  sigset_t usr1, previous_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask), 0);
  const auto previous_pipe = ::signal(SIGPIPE, SIG_IGN);

  // grep prints the SigBlk and SigIgn lines of the child's own status file, each a 16-digit
  // hexadecimal mask.
  const RunOutcome outcome = run(RunRequest{
      fresh_id("signals"), "/bin/grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}, {}, {}});
  ::signal(SIGPIPE, previous_pipe);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);

  const RunSuccess* success = success_of(outcome);
  ASSERT_NE(success, nullptr) << *failure_text(outcome);
  const std::string status = bytes_text(success->output);
  // An all-zero blocked mask means no signal at all is blocked in the child, not just SIGUSR1.
  EXPECT_NE(status.find("SigBlk:\t0000000000000000\n"), std::string::npos) << status;
  // SIGPIPE is signal 13: bit 0x1000 of the ignored mask.
  const std::size_t ignored = status.find("SigIgn:\t");
  ASSERT_NE(ignored, std::string::npos) << status;
  std::uint64_t ignored_mask = 0;
  // "SigIgn:\t" is 8 characters, so the 16 hex digits of the mask start right after it.
  const char* digits = status.data() + ignored + 8;
  ASSERT_EQ(std::from_chars(digits, digits + 16, ignored_mask, 16).ec, std::errc()) << status;
  EXPECT_EQ(ignored_mask & (std::uint64_t{1} << (SIGPIPE - 1)), 0u) << status;
  // Writes past a file-size limit fail with EFBIG instead of killing the program.
  EXPECT_NE(ignored_mask & (std::uint64_t{1} << (SIGXFSZ - 1)), 0u) << status;
}

// The pipes this process holds without close-on-exec: any child gets them, whoever starts it.
std::set<std::string> pipes_every_child_inherits() {
  // Collects the link targets of fds in this process that lack FD_CLOEXEC and start with "pipe:";
  // such pipes reach any child of this process, so the fd test must tolerate them.
  std::set<std::string> pipes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = -1;
    const std::string name = entry.path().filename().string();
    // Skips any entry whose name is not a plain number.
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    // A failed F_GETFD means the fd is no longer open; it is skipped like a close-on-exec one.
    if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
    std::error_code error;
    // The overload taking an error code, so an fd that vanishes between listing and reading is
    // skipped instead of throwing.
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with("pipe:")) pipes.insert(target);
  }
  return pipes;
}

TEST(RunTest, ChildInheritsNoPipeButItsOwnOutputAndErrorEvenBesideAnotherRun) {
  const JobId other_id = fresh_id("other");
  // A second run sleeping 600 seconds holds its own pipes while the checked run starts, so any
  // leak of one run's pipes into another child would show up.
  BackgroundRun other(RunRequest{other_id, "/bin/sleep", {"600"}, {}, {}});
  // Waits until the other run is registered, so its pipes exist when ls starts.
  ASSERT_TRUE(eventually([&] { return is_running(other_id); }));

  const RunOutcome outcome =
      run(RunRequest{fresh_id("fds"), "/bin/ls", {"-l", "/proc/self/fd"}, {}, {}});
  // Ends the sleeping run through the runner before any assertion can return, then waits to
  // confirm it ended.
  kill(other_id);
  ASSERT_TRUE(other.wait().has_value());

  const RunSuccess* success = success_of(outcome);
  ASSERT_NE(success, nullptr) << *failure_text(outcome);
  // Lines end with "<fd> -> <target>". Besides its own output and error, the child may hold only
  // pipes that this process itself lets every child inherit.
  const std::set<std::string> inherited = pipes_every_child_inherits();
  std::istringstream listing(bytes_text(success->output));
  int own_pipes = 0;
  for (std::string line; std::getline(listing, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    const std::string fd =
        line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1);
    if (!target.starts_with("pipe:")) continue;
    // Output and error are the pipes the runner reads; standard input is /dev/null, so it never
    // counts here.
    if (fd == "1" || fd == "2")
      ++own_pipes;
    else
      EXPECT_TRUE(inherited.contains(target)) << line;
  }
  // Exactly two: fd 1 and fd 2 must each be a pipe of the child's own.
  EXPECT_EQ(own_pipes, 2);
}

struct LineCase {
  std::string label;
  std::string output_bytes;
  std::vector<std::string> expected_lines;
};

TEST(RunTest, OutputLineCallbackGetsTrimmedLines) {
  // Lines end at LF, with CR LF counted as one end; blanks are trimmed from both sides, and
  // reading ends at the first invalid UTF-8 byte, dropping everything after it.
  const std::vector<LineCase> cases = {
      {"CR LF and a last line without LF", "a\r\nb", {"a", "b"}},
      {"blanks trimmed, empty lines kept", "  x \t\n\n", {"x", ""}},
      {"inner CR stays", "p\rq\n", {"p\rq"}},
      {"a lone CR at the end is a line", "\r", {""}},
      {"nothing", "", {}},
      {"reading stops at invalid UTF-8", "a\n\xFF\nb\n", {"a"}},
      {"multi-byte text", "caf\xC3\xA9\n", {"caf\xC3\xA9"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> lines;
    // The bytes are passed as $1 and printed with %s, so they reach standard output exactly.
    RunRequest request = shell(fresh_id("lines"), "printf %s \"$1\"", {c.output_bytes});
    request.on_output_line = [&](const std::string& line) { lines.push_back(line); };
    const RunOutcome outcome = run(request);
    const RunSuccess* success = success_of(outcome);
    ASSERT_NE(success, nullptr) << *failure_text(outcome);
    // With a line callback the output goes to it instead of being kept, so the collected output
    // stays empty.
    EXPECT_TRUE(success->output.empty());
    EXPECT_EQ(lines, c.expected_lines);
  }
}

TEST(RunTest, LinesLongerThanOneReadArriveWhole) {
  // 20000 bytes should exceed a single read, so each line must be joined across reads before it is
  // handed on.
  const std::string long_line(20000, 'w');
  std::vector<std::string> lines;
  RunRequest request = shell(fresh_id("long"), "printf '%s\\n%s\\n' \"$1\" \"$1\"", {long_line});
  request.on_output_line = [&](const std::string& line) { lines.push_back(line); };
  ASSERT_TRUE(is_success(run(request)));
  EXPECT_EQ(lines, (std::vector<std::string>{long_line, long_line}));
}

struct SegmentCase {
  std::string label;
  std::string error_bytes;
  std::vector<std::string> expected_segments;
};

TEST(RunTest, ErrorSegmentCallbackAloneGetsEverySegmentAndTheOutputIsKept) {
  const std::string long_segment(20000, 'z');
  // Unlike output lines, error segments also end at CR, so CR LF gives an empty second segment,
  // and invalid bytes are replaced instead of ending the reading.
  const std::vector<SegmentCase> cases = {
      {"CR LF gives two segments", "x\r\n", {"x", ""}},
      {"CR ends a segment", "1%\r2%\r3%\n", {"1%", "2%", "3%"}},
      {"segments trimmed", "  p \n", {"p"}},
      {"last piece without terminator", "a\nend", {"a", "end"}},
      {"invalid UTF-8 replaced", "\xFFq\n", {"\xEF\xBF\xBDq"}},
      {"segment longer than one read", long_segment + "\n", {long_segment}},
      {"nothing", "", {}},
  };
  // Recorded so the callback can check it runs on this thread and not on a reader thread.
  const std::thread::id caller = std::this_thread::get_id();
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> segments;
    bool foreign_thread = false;
    RunRequest request =
        shell(fresh_id("segments"), "printf out; printf %s \"$1\" >&2", {c.error_bytes});
    request.on_error_segment = [&](const std::string& segment) {
      foreign_thread |= std::this_thread::get_id() != caller;
      segments.push_back(segment);
    };
    const RunOutcome outcome = run(request);
    const RunSuccess* success = success_of(outcome);
    ASSERT_NE(success, nullptr) << *failure_text(outcome);
    // Only an error callback is set, so standard output is still collected in full.
    EXPECT_EQ(bytes_text(success->output), "out");
    // The tail keeps the whole error stream in decoded form, whatever the callback did.
    EXPECT_EQ(success->error_tail, utf8_lossy(c.error_bytes));
    EXPECT_EQ(segments, c.expected_segments);
    EXPECT_FALSE(foreign_thread);
  }
}

TEST(RunTest, LineModePassesWaitingSegmentsInOrderBetweenLinesOnTheCallingThread) {
  // 200 kB of error segments come before the first output line. The child can only get past them
  // once the error reader has read all but a pipe's worth, so most of them wait in the channel by
  // the time the first line arrives.
  const int segment_count = 2000;
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;  // only to detect two callbacks at once
  // overlapping is set when a callback finds another one still inside; foreign_thread when a
  // callback runs off the calling thread.
  bool overlapping = false, foreign_thread = false;
  std::vector<std::string> lines, segments;
  std::size_t segments_before_first_line = 0, segments_after_first_line = 0;

  // Each segment is a space, the name padded to 98 characters and a LF: 100 bytes, so 2000 of them
  // make 200 kB; trimming leaves "e1", "e2" and so on.
  RunRequest request = shell(fresh_id("mixed"),
                             "i=1; while [ $i -le $1 ]; do printf ' %-98s\n' e$i >&2; "
                             "i=$((i+1)); done; printf 'l1\nl2\n'",
                             {std::to_string(segment_count)});
  // try_to_lock never blocks: if another callback holds the mutex, the lock fails and overlapping
  // is set instead of waiting.
  const auto guard = [&](auto&& body) {
    std::unique_lock lock(mutex, std::try_to_lock);
    overlapping |= !lock.owns_lock();
    foreign_thread |= std::this_thread::get_id() != caller;
    body();
  };
  request.on_output_line = [&](const std::string& line) { guard([&] { lines.push_back(line); }); };
  request.on_error_segment = [&](const std::string& segment) {
    guard([&] {
      // Counting by how many lines have been seen when each segment arrives shows that segments
      // written before "l1" are handed on only after it.
      if (lines.empty()) ++segments_before_first_line;
      if (lines.size() == 1) ++segments_after_first_line;
      segments.push_back(segment);
    });
  };
  const RunOutcome outcome = run(request);
  const RunSuccess* success = success_of(outcome);
  ASSERT_NE(success, nullptr) << *failure_text(outcome);
  EXPECT_TRUE(success->output.empty());

  EXPECT_EQ(lines, (std::vector<std::string>{"l1", "l2"}));
  // No segment may be handed on before the first line, even though all of them were written
  // earlier.
  EXPECT_EQ(segments_before_first_line, 0u);
  EXPECT_GE(segments_after_first_line, 1000u);
  // In stream order, trimmed, with no gap and no repeat; those still waiting at the end are
  // dropped.
  ASSERT_LE(segments.size(), static_cast<std::size_t>(segment_count));
  // Segment i, counted from zero, must be "e" followed by i+1, which checks both order and that
  // none is skipped or repeated.
  for (std::size_t i = 0; i < segments.size(); ++i)
    ASSERT_EQ(segments[i], "e" + std::to_string(i + 1));
  EXPECT_FALSE(overlapping);
  EXPECT_FALSE(foreign_thread);
  // The tail has every segment, handed on or not.
  EXPECT_NE(success->error_tail.find(" e" + std::to_string(segment_count) + " "),
            std::string::npos);
}

TEST(RunTest, ACallbackThatThrowsEndsTheChildAndPassesTheErrorOn) {
  // Runs once with each kind of callback, so both reading paths are checked.
  for (const bool line_mode : {true, false}) {
    SCOPED_TRACE(line_mode ? "output-line callback" : "error-segment callback");
    const JobId id = fresh_id("throwing");
    // Writes one line to each stream so either callback fires, then turns into a long sleep that
    // only the runner ending the child can stop.
    RunRequest request = shell(id, "echo ready; echo ready >&2; exec sleep 120");
    const LineCallback fail = [](const std::string&) { throw std::runtime_error("callback"); };
    (line_mode ? request.on_output_line : request.on_error_segment) = fail;
    // The callback's own exception comes out of run, rather than a failure outcome.
    EXPECT_THROW(run(request), std::runtime_error);
    EXPECT_FALSE(is_running(id));
    // -1 here means this process has no child left at all, so the child was both ended and waited
    // for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // the child was reaped
  }
}

TEST(RunTest, MissingOrUnstartableProgramsFailToStartAndAreNeverRegistered) {
  // The pid in the name keeps parallel test processes from colliding.
  const std::filesystem::path not_executable =
      std::filesystem::temp_directory_path() /
      ("morfanto-procs-noexec-" + std::to_string(::getpid()));
  {
    std::FILE* file = std::fopen(not_executable.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  // Read and write for the owner only: with no execute bit, starting it is expected to fail with
  // EACCES.
  std::filesystem::permissions(
      not_executable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Executable, but neither a binary nor a script with a "#!" line: no shell is tried.
  const std::filesystem::path not_a_program = not_executable.string() + "-text";
  {
    std::FILE* file = std::fopen(not_a_program.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("solo testo\n", file);
    std::fclose(file);
  }
  // All owner bits, so the file can be executed but is refused with ENOEXEC.
  std::filesystem::permissions(not_a_program, std::filesystem::perms::owner_all);

  struct StartCase {
    std::string program;
    std::vector<std::string> args;
    int error_number;
  };
  const std::vector<StartCase> cases = {
      {"/no/such/folder/tool", {}, ENOENT},  {"morfanto-no-such-tool", {}, ENOENT},
      {not_executable.string(), {}, EACCES}, {"/tmp", {}, EACCES},
      {not_a_program.string(), {}, ENOEXEC}, {"/bin/echo", {std::string("a\0b", 3)}, EINVAL},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.program);
    const JobId id = fresh_id("missing");
    const RunOutcome outcome = run(RunRequest{id, c.program, c.args, {}, {}});
    const std::string* text = failure_text(outcome);
    ASSERT_NE(text, nullptr);
    // The message joins the program exactly as given with the system's text for the error number.
    EXPECT_EQ(*text, "Impossibile avviare " + c.program + ": " + system_error_text(c.error_number));
    // A program that never started must not appear in the running list.
    EXPECT_FALSE(is_running(id));
  }
  std::filesystem::remove(not_executable);
  std::filesystem::remove(not_a_program);
}

}  // namespace
}  // namespace morfanto::test
