// What an open costs when a file asks the most of the loader: tags that all
// share one name (each after the first gets a numbered name), and one track
// of many keys. Each figure is the `open` line of a script as kestrove-host
// runs it: the host's load, the numbering of names, and the line's effects
// shown (into nothing). The loaded document is deleted between iterations,
// outside the timing. A file that stores its keys descending is refused, so
// its figure is the time the refusal takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <streambuf>
#include <string>

#include "bench/document_shapes.h"
#include "bench/goal_report.h"
#include "hostsim/cli/script_actions.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/host.h"

namespace kestrove_bench {
namespace {

namespace fs = std::filesystem;

// Text output that goes nowhere: it is made, as for a file, and dropped.
class DiscardingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

struct OpenRun {
  fs::path folder;
  kestrove_cli::ScriptSession* session = nullptr;
  std::map<std::string, fs::path> files;
};

OpenRun& TheRun() {
  static OpenRun run;
  return run;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "kestrove open benchmark: %s\n", what.c_str());
  std::exit(1);
}

// The file of record, written once under name.
const fs::path& File(const std::string& name, const hostsim::DocumentRecord& record) {
  OpenRun& run = TheRun();
  auto found = run.files.find(name);
  if (found != run.files.end()) return found->second;
  const fs::path path = run.folder / (name + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
  return run.files.emplace(name, path).first->second;
}

kestrove_cli::ActionError RunLine(const std::string& action, const kestrove_cli::ActionArguments& arguments) {
  kestrove_cli::ScriptSession& session = *TheRun().session;
  const kestrove_cli::ActionError error = kestrove_cli::FindScriptAction(action)->handler(session, arguments);
  session.ShowNewEffects();
  return error;
}

void Open(benchmark::State& state, const fs::path& file, bool loads) {
  hostsim::Host& host = TheRun().session->host();
  for (auto _ : state) {
    const kestrove_cli::ActionError error = RunLine("open", {file.string(), "Loaded"});
    state.PauseTiming();
    if (error.has_value() == loads) {
      state.SkipWithError(error ? error->c_str() : "the file loaded");
      break;
    }
    for (HostNode* document : host.Documents()) host.DeleteNode(document);
    host.effects().Clear();
    state.ResumeTiming();
  }
}

void OpenSameNamedTags(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  Open(state, File("tags-" + std::to_string(count), SameNamedTags(count, "blink")), true);
}

void OpenKeysAscending(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  Open(state, File("keys-" + std::to_string(count), OneTrackOfKeys(count)), true);
}

void OpenKeysDescending(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  Open(state, File("descending-" + std::to_string(count), OneTrackOfKeys(count, /*descending=*/true)), false);
}

BENCHMARK(OpenSameNamedTags)->ArgName("tags")->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenKeysAscending)->ArgName("keys")->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenKeysDescending)->ArgName("keys")->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrove_bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kestrove_bench::OpenRun& run = kestrove_bench::TheRun();
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrove-open-bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) kestrove_bench::Fail("cannot make a temporary folder");
  run.folder = pattern;
  kestrove_bench::DiscardingBuffer nothing;
  std::ostream out(&nothing);
  kestrove_cli::TextOutput output(out, kestrove_cli::TimelineGlyphs::kAscii, /*echo_actions=*/true);
  {
    kestrove_cli::ScriptSession session(output, KESTROVE_PLUGIN_PATH);
    run.session = &session;
    if (const kestrove_cli::ActionError error = kestrove_bench::RunLine("launch", {}))
      kestrove_bench::Fail("the plug-in did not launch: expected " + *error);
    kestrove_bench::GoalReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoals();
    session.Shutdown();
    run.session = nullptr;
  }
  std::filesystem::remove_all(run.folder);
  benchmark::Shutdown();
  return 0;
}
