// Whole-process `zntcli calc` against its Python peer (calc_dbfread.py), interleaved run by
// run: each run of a zntcli build follows a run of the peer on the same table, so that a
// change of the machine's state (load, memory the peer leaves behind) reaches both. Each
// zntcli run gets a fresh copy of the table, put on the disk first as a table at rest is.
// The times are taken around spawning and reaping the process here, with no shell between.
//
//   calc_against_peer RUNS TABLE_FOLDER ZNTCLI...
//
// prints, for the peer and for each build, the median and quartiles in milliseconds, and
// each build's median over the peer's. POSIX only.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

const char* const kPeerScript = ZNT_SOURCE_DIR "/bench/calc_dbfread.py";

// Runs the program with its output to /dev/null; the wall time in milliseconds.
double TimedRun(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::cerr << "cannot start " << command[0] << '\n';
    std::exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << command[0] << " failed\n";
    std::exit(2);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The table, copied and flushed: a calculation meets a table at rest, not one still being
// written out by the copy.
void CopyTable(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::cerr << "cannot copy " << from << " to " << to << ": " << error.message() << '\n';
    std::exit(2);
  }
  const int fd = open(to.c_str(), O_WRONLY);
  if (fd < 0 || fsync(fd) != 0) {
    std::cerr << "cannot flush " << to << '\n';
    std::exit(2);
  }
  close(fd);
}

struct Summary {
  double q1, median, q3;
};

Summary Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  auto at = [&](double fraction) {
    const double place = fraction * static_cast<double>(times.size() - 1);
    return times[static_cast<std::size_t>(place + 0.5)];
  };
  return {at(0.25), at(0.5), at(0.75)};
}

void Print(const std::string& name, const Summary& summary, double peer_median) {
  std::printf("%-40s median %9.2f ms  q1 %9.2f  q3 %9.2f", name.c_str(), summary.median, summary.q1,
              summary.q3);
  if (peer_median > 0) std::printf("  ratio %.4f", summary.median / peer_median);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: " << argv[0] << " RUNS TABLE_FOLDER ZNTCLI...\n";
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string folder = argv[2];
  const std::vector<std::string> builds(argv + 3, argv + argc);
  char scratch_template[] = "/tmp/calc_against_peer-XXXXXX";
  const char* const scratch = mkdtemp(scratch_template);
  if (scratch == nullptr) {
    std::cerr << "cannot make a scratch folder\n";
    return 2;
  }
  const std::string copy = std::string(scratch) + "/zNT.DBF";
  std::vector<double> peer;
  std::vector<std::vector<double>> ours(builds.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t b = 0; b < builds.size(); ++b) {
      peer.push_back(TimedRun({"/usr/bin/python3", kPeerScript, folder}));
      CopyTable(folder + "/zNT.DBF", copy);
      ours[b].push_back(TimedRun({builds[b], "calc", scratch}));
    }
  }
  const Summary peer_summary = Summarise(peer);
  Print("peer (calc_dbfread.py)", peer_summary, 0);
  for (std::size_t b = 0; b < builds.size(); ++b) {
    Print(builds[b], Summarise(ours[b]), peer_summary.median);
  }
  std::remove((std::string(scratch) + "/!Res.txt").c_str());
  std::remove(copy.c_str());
  rmdir(scratch);
  return 0;
}
