// bench-pair: runs two commands in turn (ours, peer, ours, peer, ...) on the same CPUs and
// prints, for each pair, both wall times and CPU times, then min/median/max of the ratios
// ours / peer. Each run is whole processes; see side_run.hpp for what is counted.
//
//   bench-pair [options] -- OURS_COMMAND... -- PEER_COMMAND...
//     -n, --runs N     measured pairs (default 5)
//     --warmup N       unmeasured pairs first, for file caches and lazy loading (default 1)
//     --cores LIST     CPUs both sides are pinned to, as taskset -c takes them
//                      (default: $BENCH_CORES, else 0,1)
//     --copies K       each run starts K copies of the side at once and lasts until all end
//     --title TEXT     a heading for the report
// The second "--" separates the two commands, so neither may hold a "--" of its own.
#include <sched.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_list.hpp"
#include "side_run.hpp"
#include "summary.hpp"

namespace {

using namespace morfanto::bench;

struct Options {
  int runs = 5;
  int warmup = 1;
  int copies = 1;
  std::string cores;
  std::string title;
  std::vector<std::string> ours, peer;
};

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "bench-pair: %s\n"
               "usage: bench-pair [-n RUNS] [--warmup N] [--cores LIST] [--copies K] "
               "[--title TEXT] -- OURS... -- PEER...\n",
               problem.c_str());
  std::exit(2);
}

int count_of(std::string_view text, int least, const std::string& option) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least)
    usage(option + " wants a whole number from " + std::to_string(least));
  return value;
}

Options parse(int argc, char** argv) {
  Options options;
  const char* cores = std::getenv("BENCH_CORES");
  options.cores = cores != nullptr && *cores != '\0' ? cores : "0,1";
  int i = 1;
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) usage(option + " wants a value");
    const std::string value = argv[++i];
    if (option == "-n" || option == "--runs")
      options.runs = count_of(value, 1, option);
    else if (option == "--warmup")
      options.warmup = count_of(value, 0, option);
    else if (option == "--copies")
      options.copies = count_of(value, 1, option);
    else if (option == "--cores")
      options.cores = value;
    else if (option == "--title")
      options.title = value;
    else
      usage("unknown option " + option);
  }
  for (++i; i < argc && std::string_view(argv[i]) != "--"; ++i) options.ours.push_back(argv[i]);
  for (++i; i < argc; ++i) options.peer.push_back(argv[i]);
  if (options.ours.empty() || options.peer.empty()) usage("two commands are needed");
  return options;
}

// Pins this process, and so every process it starts, to the CPUs; the CPUs it got, as a list.
std::string pin_to(const std::string& list) {
  const auto cpus = parse_cpu_list(list);
  if (!cpus) usage("not a CPU list: " + list);
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : *cpus) CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0 || sched_getaffinity(0, sizeof set, &set) != 0)
    usage("cannot run on CPUs " + list);
  std::string pinned;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) pinned += (pinned.empty() ? "" : ",") + std::to_string(cpu);
  return pinned;
}

std::string fixed(double value, int decimals) {
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return error == std::errc() ? std::string(buffer, end) : "?";
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A word as a shell would need it, so the printed command can be run again.
std::string quoted(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_./:=,+@%-") == std::string::npos;
  if (plain) return word;
  std::string text = "'";
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + quoted(word);
  return text;
}

RunSample measured(const std::vector<std::string>& command, const Options& options,
                   const char* side) {
  RunSample sample = run_side(command, options.copies);
  if (!sample.failure.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "bench-pair: %s failed: %s\n", side, sample.failure.c_str());
    std::exit(1);
  }
  if (sample.killed_leftovers > 0)
    std::fprintf(stderr, "bench-pair: %s left %d processes running; they were killed\n", side,
                 sample.killed_leftovers);
  return sample;
}

void print_spread(const char* what, const std::vector<double>& values, int decimals) {
  const Spread spread = spread_of(values);
  std::printf("%-12s%s%s%s\n", what, padded(fixed(spread.min, decimals), 10).c_str(),
              padded(fixed(spread.median, decimals), 10).c_str(),
              padded(fixed(spread.max, decimals), 10).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const std::string cpus = pin_to(options.cores);

  if (!options.title.empty()) std::printf("%s\n", options.title.c_str());
  std::printf("ours: %s\npeer: %s\n", joined(options.ours).c_str(), joined(options.peer).c_str());
  std::printf("CPUs %s; %d unmeasured pair(s), then %d pairs, ours first in each", cpus.c_str(),
              options.warmup, options.runs);
  if (options.copies > 1) std::printf("; %d copies of each side at once", options.copies);
  std::printf("\n\n%-6s%12s%12s%12s%12s%12s%12s\n", "pair", "ours wall", "peer wall", "ours CPU",
              "peer CPU", "wall ratio", "CPU ratio");
  std::fflush(stdout);

  std::vector<double> ours_wall, peer_wall, ours_cpu, peer_cpu;
  for (int i = 0; i < options.warmup + options.runs; ++i) {
    const RunSample ours = measured(options.ours, options, "ours");
    const RunSample peer = measured(options.peer, options, "peer");
    if (i < options.warmup) continue;
    ours_wall.push_back(ours.wall_seconds);
    peer_wall.push_back(peer.wall_seconds);
    ours_cpu.push_back(ours.cpu_seconds);
    peer_cpu.push_back(peer.cpu_seconds);
    auto ratio = [](double a, double b) { return b > 0 ? fixed(a / b, 3) : "-"; };
    std::printf(
        "%-6d%12s%12s%12s%12s%12s%12s\n", i - options.warmup + 1,
        (fixed(ours.wall_seconds, 3) + " s").c_str(), (fixed(peer.wall_seconds, 3) + " s").c_str(),
        (fixed(ours.cpu_seconds, 3) + " s").c_str(), (fixed(peer.cpu_seconds, 3) + " s").c_str(),
        ratio(ours.wall_seconds, peer.wall_seconds).c_str(),
        ratio(ours.cpu_seconds, peer.cpu_seconds).c_str());
    std::fflush(stdout);
  }

  std::printf("\n%-12s%10s%10s%10s\n", "", "min", "median", "max");
  print_spread("ours wall s", ours_wall, 3);
  print_spread("peer wall s", peer_wall, 3);
  print_spread("ours CPU s", ours_cpu, 3);
  print_spread("peer CPU s", peer_cpu, 3);
  print_spread("wall ratio", pair_ratios(ours_wall, peer_wall), 3);
  print_spread("CPU ratio", pair_ratios(ours_cpu, peer_cpu), 3);
  std::printf("(ratio: ours / peer within each pair; below 1 ours took less)\n");
  return 0;
}
