// brenvale-cli under a file size limit (a full disk), killed at random moments and killed at each
// step that changes the disk: every output file is either as it was before or complete and
// correct, never partial or missing; the compiled files are one set; the files beside them stay
// as they are; and the next run removes whatever temporary entry a killed run left.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "file_tree.h"
#include "support/run_command.h"
#include "support/srecord.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::ChildEnd;
using testing::ChildOptions;
using testing::file_tree;
using testing::FileTree;
using testing::read_text;
using testing::run_child;
using testing::TempDir;
using testing::write_text;

const std::vector<std::string> kFixedClock = {"SOURCE_DATE_EPOCH=1709821800", "TZ=UTC"};

// A command over a configuration folder: how to lay out its input and old outputs, and its
// command line.
struct CliRun {
  const char* name;
  std::function<void(const fs::path& folder)> prepare;
  std::vector<std::string> outputs;  // relative to the folder
  std::function<std::vector<std::string>(const fs::path& folder)> args;
  // Files beside the outputs that the command must leave as they are.
  std::vector<std::string> kept = {};
  // The outputs change together: all old or all new, never a mix.
  bool one_set = false;
};

void PrintTo(const CliRun& run, std::ostream* out) { *out << run.name; }

// A master firmware of some size, so that kills fall at many points of the merge.
std::string master_firmware() {
  std::string text = testing::srec('0', 0, {'T', 'a', 'l'}) + "\r\n";
  text += testing::s2_records(0x380000, 0x3A4000, 32, 3);
  return text + testing::srec('9', 0) + "\r\n";
}

void write_banks(const fs::path& bin) {
  for (const int n : {1, 2}) {
    const auto bytes = testing::pattern(16384, static_cast<std::uint8_t>(n));
    write_text(bin / ("bank" + std::to_string(n) + ".bin"), std::string(bytes.begin(), bytes.end()));
  }
}

std::vector<CliRun> cli_runs() {
  return {
      {"compile",
       [](const fs::path& f) {
         testing::copy_tree(fs::path(BRENVALE_FIXTURES) / "../../examples/Truck_Demo", f / "project");
         for (const char* out :
              {"bank1.bin", "bank2.bin", "bank3.bin", "bank4.bin", "bank5.bin", "bankg.c", "bank.bin"}) {
           write_text(f / "project" / "bin" / out, std::string("old ") + out);
         }
         write_text(f / "project" / "bin" / "notes.txt", "the user's own notes");
         write_text(f / "project" / "bin" / "sub" / "keep.txt", "kept in a folder of its own");
       },
       {"project/bin/bank1.bin", "project/bin/bank2.bin", "project/bin/bank3.bin", "project/bin/bank4.bin",
        "project/bin/bank5.bin", "project/bin/bankg.c", "project/bin/bank.bin"},
       [](const fs::path& f) {
         return std::vector<std::string>{BRENVALE_CLI, "compile", (f / "project").string()};
       },
       {"project/bin/notes.txt", "project/bin/sub/keep.txt", "project/bin/.gitkeep", "project/ParGen.xml"},
       true},
      {"eds",
       [](const fs::path& f) {
         testing::copy_tree(fs::path(BRENVALE_FIXTURES) / "eds/several", f / "project");
         write_text(f / "device.eds", "old sheet\r\n");
       },
       {"device.eds"},
       [](const fs::path& f) {
         return std::vector<std::string>{BRENVALE_CLI, "eds", (f / "project").string(), (f / "device.eds").string()};
       }},
      {"firmware",
       [](const fs::path& f) {
         write_banks(f / "project" / "bin");
         write_text(f / "MASTER" / "SXTalvik.sx", master_firmware());
         write_text(f / "project" / "New_SXTalvik.sx", "old firmware\r\n");
       },
       {"project/New_SXTalvik.sx"},
       [](const fs::path& f) {
         return std::vector<std::string>{BRENVALE_CLI, "firmware", (f / "project").string(),
                                         (f / "MASTER" / "SXTalvik.sx").string()};
       },
       {"project/bin/bank1.bin", "MASTER/SXTalvik.sx"}},
  };
}

// Temporary entries of the file writer: hidden, with ".tmp-" in the name; a temporary folder
// makes everything in it temporary.
bool is_temporary(const std::string& relative) {
  for (const fs::path& part : fs::path(relative)) {
    const std::string name = part.string();
    if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

FileTree without_temporaries(FileTree tree) {
  std::erase_if(tree, [](const auto& entry) { return is_temporary(entry.first); });
  return tree;
}

std::vector<std::string> temporaries(const FileTree& tree) {
  std::vector<std::string> names;
  for (const auto& entry : tree) {
    if (is_temporary(entry.first)) names.push_back(entry.first);
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + " ";
  return text;
}

class CliFailure : public ::testing::TestWithParam<CliRun> {
 protected:
  // The outputs of a complete run on a fresh folder.
  FileTree complete_run() {
    TempDir dir;
    GetParam().prepare(dir.path());
    const ChildEnd end = run_child({GetParam().args(dir.path()), kFixedClock});
    EXPECT_EQ(end.exit_code, 0);
    return file_tree(dir.path());
  }

  // After an interrupted run: every file is as before or as a complete run leaves it, no output
  // is missing, the outputs of a set all come from the same run, and the other files are
  // untouched. Then the next run finishes and leaves no temporary entry.
  void expect_old_or_new_then_clean(const fs::path& dir, const FileTree& old_tree, const FileTree& complete) {
    const CliRun& run = GetParam();
    const FileTree after = without_temporaries(file_tree(dir));
    for (const auto& [name, bytes] : after) {
      SCOPED_TRACE(name);
      const auto was = old_tree.find(name);
      const bool as_before = was != old_tree.end() && was->second == bytes;
      const bool as_complete = complete.count(name) != 0 && complete.at(name) == bytes;
      EXPECT_TRUE(as_before || as_complete) << "partial";
    }
    int old_outputs = 0;
    for (const std::string& out : run.outputs) {
      if (after.count(out) == 0) {
        ADD_FAILURE() << out << " vanished";
        continue;
      }
      old_outputs += after.at(out) == old_tree.at(out) ? 1 : 0;
    }
    if (run.one_set) {
      EXPECT_TRUE(old_outputs == 0 || old_outputs == static_cast<int>(run.outputs.size()))
          << old_outputs << " of the " << run.outputs.size() << " outputs are old, the others new";
    }
    for (const std::string& kept : run.kept) {
      EXPECT_TRUE(after.count(kept) != 0 && after.at(kept) == old_tree.at(kept)) << kept << " was changed";
    }

    const ChildEnd next = run_child({run.args(dir), kFixedClock});
    EXPECT_EQ(next.exit_code, 0) << "the next run";
    const FileTree cleaned = file_tree(dir);
    EXPECT_TRUE(temporaries(cleaned).empty()) << "left after the next run: " << joined(temporaries(cleaned));
    for (const std::string& out : run.outputs) {
      EXPECT_TRUE(cleaned.count(out) != 0 && cleaned.at(out) == complete.at(out)) << out << " after the next run";
    }
  }
};

TEST_P(CliFailure, FileSizeLimitGivesAnErrorAndChangesNothing) {
  const CliRun& run = GetParam();
  const FileTree complete = complete_run();
  const std::size_t size = complete.at(run.outputs.front()).size();
  for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{size / 2}, rlim_t{size - 1}}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    run.prepare(dir.path());
    const FileTree before = file_tree(dir.path());
    ChildOptions options{run.args(dir.path()), kFixedClock, limit};
    options.capture_stderr = true;
    const ChildEnd end = run_child(options);
    const std::string& message = end.err;
    EXPECT_FALSE(end.killed) << "signal " << end.signal;
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_NE(message.find(fs::path(run.outputs.front()).filename().string()), std::string::npos) << message;
    EXPECT_EQ(file_tree(dir.path()), before);
  }
}

TEST_P(CliFailure, KilledAtAnyMomentLeavesOldOrCompleteFiles) {
  const CliRun& run = GetParam();
  const FileTree complete = complete_run();
  TempDir first;
  run.prepare(first.path());
  const FileTree old_tree = file_tree(first.path());

  // How long the command itself runs here (not the preparing of its folder); the kills fall
  // within a little more than that. The quickest of three, as one slow run on a busy machine
  // would put most kills after the end.
  microseconds duration = microseconds::max();
  for (int i = 0; i < 3; ++i) {
    TempDir dir;
    run.prepare(dir.path());
    const auto started = steady_clock::now();
    run_child({run.args(dir.path()), kFixedClock});
    duration = std::min(duration, duration_cast<microseconds>(steady_clock::now() - started));
  }

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, duration.count() * 5 / 4);
  int killed_runs = 0;
  for (int i = 0; i < 24; ++i) {
    TempDir dir;
    run.prepare(dir.path());
    ChildOptions options{run.args(dir.path()), kFixedClock};
    options.kill_after = microseconds(moment(random));
    const ChildEnd end = run_child(options);
    if (end.killed) ++killed_runs;
    SCOPED_TRACE("killed at " + std::to_string(options.kill_after->count()) + " us");
    expect_old_or_new_then_clean(dir.path(), old_tree, complete);
  }
  // Most moments fall inside the run; otherwise the test would not test much.
  EXPECT_GT(killed_runs, 6);
}

// The path of strace when it can trace here; empty when it is missing or tracing is not allowed
// (a container without ptrace).
std::string usable_strace() {
  const auto found = testing::run_command("command -v strace 2>/dev/null");
  if (found.exit_code != 0 || found.out.empty()) return {};
  const std::string path = found.out.substr(0, found.out.find('\n'));
  if (testing::run_command(path + " -qq -o /dev/null true 2>/dev/null").exit_code != 0) return {};
  return path;
}

// The system calls after which what is on the disk changes; a kill is aimed at each call of each.
const std::vector<std::string> kStepCalls = {"write",    "fsync",     "fchmod",   "linkat",  "rename",
                                             "renameat", "renameat2", "unlinkat", "mkdirat", "symlinkat"};

// Kills the command at the n-th call of each step call (strace stops it there with SIGKILL), for
// every n the command reaches: every moment at which the files on the disk change.
TEST_P(CliFailure, KilledAtEachStepLeavesOldOrNewFiles) {
  const std::string strace = usable_strace();
  if (strace.empty()) GTEST_SKIP() << "strace is missing or may not trace here";
  const CliRun& run = GetParam();
  const FileTree complete = complete_run();
  TempDir first;
  run.prepare(first.path());
  const FileTree old_tree = file_tree(first.path());
  // The leak checker cannot run under a tracer.
  std::vector<std::string> env = kFixedClock;
  env.push_back("ASAN_OPTIONS=detect_leaks=0");

  // How often the command makes each call, from one traced run.
  std::map<std::string, int> calls;
  {
    TempDir dir;
    run.prepare(dir.path());
    std::string list;
    for (const std::string& call : kStepCalls) list += (list.empty() ? "" : ",") + call;
    std::vector<std::string> args = {strace, "-qq", "-o", (dir / "calls.log").string(), "-e", "trace=" + list};
    for (const std::string& a : run.args(dir.path())) args.push_back(a);
    ASSERT_EQ(run_child({args, env}).exit_code, 0);
    std::istringstream log(read_text(dir / "calls.log"));
    for (std::string line; std::getline(log, line);) {
      const std::string call = line.substr(0, line.find('('));
      if (std::find(kStepCalls.begin(), kStepCalls.end(), call) != kStepCalls.end()) ++calls[call];
    }
  }
  ASSERT_GT(calls["fsync"], 0) << "the outputs are flushed";

  int aimed = 0;
  for (const auto& [call, count] : calls) {
    // At most about 10 kills per call: all of them for the few renames, links and flushes, a
    // spread of the many writes (the sanitizer's own writes among them).
    const int step = std::max(1, (count + 9) / 10);
    for (int n = 1; n <= count; n += step) {
      SCOPED_TRACE("killed at " + call + " number " + std::to_string(n) + " of " + std::to_string(count));
      TempDir dir;
      run.prepare(dir.path());
      std::vector<std::string> args = {
          strace, "-qq",           "-o", "/dev/null",
          "-e",   "trace=" + call, "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(n)};
      for (const std::string& a : run.args(dir.path())) args.push_back(a);
      run_child({args, env});
      expect_old_or_new_then_clean(dir.path(), old_tree, complete);
      ++aimed;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(aimed, 3);
}

// After exit 0 a power loss must not cost an output: each output is flushed before the rename
// that gives it its name, and the folder after it (strace -y shows each call's file).
TEST_P(CliFailure, FlushesEachOutputBeforeItsRenameAndTheFolderAfter) {
  const std::string strace = usable_strace();
  if (strace.empty()) GTEST_SKIP() << "strace is missing or may not trace here";
  const CliRun& run = GetParam();
  TempDir dir;
  run.prepare(dir.path());
  std::vector<std::string> args = {
      strace, "-y", "-qq", "-o", (dir / "calls.log").string(), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"};
  for (const std::string& a : run.args(dir.path())) args.push_back(a);
  std::vector<std::string> env = kFixedClock;
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(run_child({args, env}).exit_code, 0);

  struct Call {
    std::string name;
    std::string file;    // the file of the first descriptor
    std::string target;  // the last quoted name: where a rename puts its file
  };
  std::vector<Call> calls;
  std::istringstream log(read_text(dir / "calls.log"));
  for (std::string line; std::getline(log, line);) {
    Call call{line.substr(0, line.find('(')), "", ""};
    const std::size_t open = line.find('<');
    if (open != std::string::npos) call.file = line.substr(open + 1, line.find('>', open) - open - 1);
    const std::size_t last_quote = line.rfind('"');
    if (last_quote != std::string::npos && last_quote > 0) {
      const std::size_t first = line.rfind('"', last_quote - 1);
      call.target = line.substr(first + 1, last_quote - first - 1);
    }
    calls.push_back(call);
  }
  std::set<std::string> placed;  // the names under which the outputs appear
  for (const std::string& out : run.outputs) {
    placed.insert(fs::path(out).filename().string());
    placed.insert(fs::path(out).parent_path().filename().string());
  }
  std::size_t rename_at = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name.starts_with("rename") && placed.count(calls[i].target) != 0) rename_at = i;
  }
  ASSERT_LT(rename_at, calls.size()) << "no rename puts the outputs in place";
  for (const std::string& out : run.outputs) {
    const std::string name = fs::path(out).filename().string();
    const bool flushed =
        std::any_of(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(rename_at), [&](const Call& c) {
          return c.name == "fsync" && (c.file.ends_with("/" + name) || c.file.find("/#") != std::string::npos);
        });
    EXPECT_TRUE(flushed) << out << " is not flushed before its rename";
  }
  const std::string folder = calls[rename_at].file;
  EXPECT_TRUE(std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(rename_at), calls.end(),
                          [&](const Call& c) { return c.name == "fsync" && c.file == folder; }))
      << folder << " is not flushed after the rename";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CliFailure, ::testing::ValuesIn(cli_runs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenvale
