/*
 * Starts a child program as a ChildSpec describes: it rejects texts holding NUL bytes, lists the
 * paths to try from PATH, builds NUL-ended argv and environment arrays, points standard input at
 * /dev/null (and output and error too unless given), and moves every stream source above
 * descriptor 2. The resulting ExecPlan only points into locals of launch; that holds because
 * fork_on_spawner_thread waits until the spawner thread has set the job's outcome.
 */
#include "common/launch.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "above_stdio.hpp"
#include "common/search_path.hpp"
#include "exec_plan.hpp"
#include "spawner.hpp"

extern char** environ;

namespace morfanto {
namespace {

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool any_holds_nul(const std::vector<std::string>& texts) {
  return std::any_of(texts.begin(), texts.end(), holds_nul);
}

// execve takes char* arrays, hence the const_cast, and needs the null entry that ends the list.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
  list.push_back(nullptr);
  return list;
}

}  // namespace

Launched launch(const ChildSpec& spec) {
  // A text cut short at a NUL byte would run a different command.
  if (holds_nul(spec.program) || any_holds_nul(spec.args) || holds_nul(spec.folder) ||
      (spec.environment && any_holds_nul(*spec.environment)))
    return Launched{.error = EINVAL};

  const std::vector<std::string> candidates = exec_candidates(spec.program, ::getenv("PATH"));
  std::vector<const char*> candidate_pointers;
  for (const std::string& candidate : candidates) candidate_pointers.push_back(candidate.c_str());

  // argv[0] is the program as given, not the candidate path that is finally run.
  std::vector<std::string> command_line{spec.program};
  command_line.insert(command_line.end(), spec.args.begin(), spec.args.end());
  const std::vector<char*> argv = pointers(command_line);
  std::vector<char*> envp;
  if (spec.environment) envp = pointers(*spec.environment);

  // Standard input is always /dev/null; output and error fall back to it when their descriptor is
  // negative.
  const UniqueFd null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null_device.get() < 0) return Launched{.error = errno};
  UniqueFd copies[3];
  int stdio[3] = {null_device.get(), spec.output >= 0 ? spec.output : null_device.get(),
                  spec.error >= 0 ? spec.error : null_device.get()};
  // Each source is moved above 2, since the child's dup2 calls onto 0 to 2 would otherwise
  // overwrite a source still to be used; copies owns any duplicate made for that.
  for (int stream = 0; stream < 3; ++stream)
    if ((stdio[stream] = above_stdio(stdio[stream], copies[stream])) < 0)
      return Launched{.error = errno};

  // .parent lets the child see whether this process died before it set its parent-death signal.
  const ExecPlan plan{
      .candidates = candidate_pointers,
      .argv = argv.data(),
      .envp = spec.environment ? envp.data() : environ,
      .folder = spec.folder.empty() ? nullptr : spec.folder.c_str(),
      .stdio = {stdio[0], stdio[1], stdio[2]},
      .parent = ::getpid(),
  };
  return fork_on_spawner_thread(plan);
}

}  // namespace morfanto
