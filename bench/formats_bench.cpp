// The file formats: story-table parsing speed beside Python's csv module, and save-file writing
// and reading beside the .NET runtime's BinaryFormatter under Mono, on the same data in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/csv_reader.h"
#include "formats/json_unique.h"
#include "formats/save_file.h"

namespace {

namespace fs = std::filesystem;
using namespace cadence::formats;

// The directory name carries the process id, so two runs at once do not overwrite each other's
// files. The static local makes it on the first call and hands the same path to every later
// caller.
fs::path scratch_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("cadence-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Binary mode keeps the CRLF line ends and UTF-8 bytes exactly as stored, so the size used for the
// throughput figures is the file's own. A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command; its standard output, or empty with ok = false.
std::string run(const std::string& command, bool& ok) {
  std::string out;
  // The command goes through the shell, so callers must quote paths themselves. Only standard
  // output is captured; error output still reaches the terminal.
  FILE* pipe = ::popen(command.c_str(), "r");
  ok = pipe != nullptr;
  if (!ok) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the command and returns its exit status, so ok also turns false when a
  // command starts but then fails.
  ok = ::pclose(pipe) == 0;
  return out;
}

bool on_path(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The result of fn is dropped, so a caller that only computes something must pass it to
// DoNotOptimize or the work may be optimised away.
template <class Fn>
double seconds_of(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- Story tables -----------------------------------------------------------------------------

// A 10 MB dialogue table: keys, three languages, quoted texts with commas and doubled quotes.
const fs::path& csv_file() {
  static const fs::path path = [] {
    // A fixed seed, and plain remainders instead of a library distribution, give the same table on
    // every run and with every standard library.
    std::mt19937 random(7);
    std::string text = "Key,English,French,Spanish\r\n";
    const char* words[] = {"the", "beat", "runs", "\"\"fast\"\"", "jump", "안녕", "dodge", "attack", "wall", "song"};
    // The size is tested before each row, so the table ends on a whole row, a little over
    // 10,000,000 bytes.
    for (int row = 0; text.size() < 10'000'000; ++row) {
      text += "line_" + std::to_string(row);
      for (int language = 0; language < 3; ++language) {
        std::string cell;
        const int n = 3 + static_cast<int>(random() % 12);
        for (int w = 0; w < n; ++w) cell += std::string(w ? " " : "") + words[random() % 10];
        // Every third row, from row 0, has quoted cells with a comma inside, such as "the beat,
        // then more", which must stay one cell. The other rows are unquoted, so both paths of a
        // parser are measured.
        text += (row % 3 == 0) ? ",\"" + cell + ", then more\"" : "," + cell;
      }
      text += "\r\n";
    }
    const fs::path file = scratch_dir() / "table.csv";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

void BM_CsvGrid(benchmark::State& state) {
  // The file is read before the loop, so only the splitting is timed; BM_PythonCsvBeside includes
  // the reading as well.
  const std::string text = read_file(csv_file());
  for (auto _ : state) benchmark::DoNotOptimize(CSVReader::SplitCsvGrid(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CsvGrid)->Unit(benchmark::kMillisecond);

void BM_CsvDictionary(benchmark::State& state) {
  const std::string text = read_file(csv_file());
  for (auto _ : state) benchmark::DoNotOptimize(CSVReader::Generate_Localized_Dictionary(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CsvDictionary)->Unit(benchmark::kMillisecond);

// Python's csv module reading the same file into rows; the time is Python's own measurement.
// speedup = Python's time / ours (reading the file and splitting it into the grid).
void BM_PythonCsvBeside(benchmark::State& state) {
  if (!on_path("python3")) {
    state.SkipWithError("python3 is not installed");
    return;
  }
  // The script sits in single quotes for the shell, so its own strings use double quotes. Its
  // clock starts after the imports, which leaves interpreter start-up out of the printed time.
  // Calling csv_file() here also builds the table before anything is timed.
  const std::string command =
      "python3 -c 'import csv,sys,time\n"
      "t=time.perf_counter()\n"
      "rows=list(csv.reader(open(sys.argv[1],newline=\"\",encoding=\"utf-8\")))\n"
      "print(time.perf_counter()-t)' '" + csv_file().string() + "'";
  double python = 0, ours = 0;
  for (auto _ : state) {
    bool ok = false;
    const double seconds = std::atof(run(command, ok).c_str());
    if (!ok) {
      state.SkipWithError("python3 failed");
      return;
    }
    // With UseManualTime the reported time is the one Python printed, not the wall time of
    // starting the process.
    state.SetIterationTime(seconds);
    python += seconds;
    ours += seconds_of([] { benchmark::DoNotOptimize(CSVReader::SplitCsvGrid(read_file(csv_file()))); });
  }
  // Both times are sums over the iterations, so the megabytes are multiplied to match: three
  // passes over 10 MB in 1.5 s in total give 30 / 1.5 = 20 MB/s.
  const double mb = static_cast<double>(fs::file_size(csv_file())) / 1e6 * static_cast<double>(state.iterations());
  state.counters["python_MB/s"] = mb / python;
  state.counters["ours_MB/s"] = mb / ours;
  state.counters["speedup"] = python / ours;
}
BENCHMARK(BM_PythonCsvBeside)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- Saves ------------------------------------------------------------------------------------

// 1,000 records with 5 KB logs.
const std::vector<SaveFile>& bench_saves() {
  static const std::vector<SaveFile> saves = [] {
    std::vector<SaveFile> out;
    for (int i = 0; i < 1000; ++i) {
      SaveFile s;
      s.current_scene = "Chapter" + std::to_string(i % 9);
      s.current_conv = "Conversations/Chapter/Conversation" + std::to_string(i);
      s.current_conv_node = i % 40;
      s.time_saved = save_time_local(std::chrono::system_clock::now());
      s.time_played = static_cast<float>(i) * 12.5f;
      while (s.log_text.size() < 5000) s.log_text += "Mina: 오늘 날씨 좋다! Let's run to the beat, line " + std::to_string(i) + ".\n";
      // The log is held again under "Default", and its first 1,000 bytes under "Mina", so each
      // record carries about 11 KB of log text rather than 5 KB.
      s.log_categories = {{"Default", s.log_text}, {"Mina", s.log_text.substr(0, 1000)}};
      for (int k = 0; k < 10; ++k) s.remaining_conversations.push_back("Conversations/Chapter/Conversation" + std::to_string(k));
      for (int k = 0; k < 5; ++k)
        s.Nodes_to_Execute_on_Load.push_back("Cadence.SetBackground;;;;Conversations/Chapter/Node" + std::to_string(k) + ";;;;" + std::to_string(k));
      for (int k = 0; k < 20; ++k) s.saved_numbered_stats.emplace_back("stat" + std::to_string(k), static_cast<float>(k) * 0.5f);
      for (int k = 0; k < 10; ++k) s.saved_boolean_stats.emplace_back("flag" + std::to_string(k), k % 2 == 0);
      for (int k = 0; k < 5; ++k) s.saved_string_stats.emplace_back("name" + std::to_string(k), "value" + std::to_string(k));
      for (int k = 0; k < 5; ++k) s.saved_items.push_back("Item" + std::to_string(k));
      out.push_back(std::move(s));
    }
    return out;
  }();
  return saves;
}

void BM_SaveWrite(benchmark::State& state) {
  const auto& saves = bench_saves();
  std::size_t bytes = 0;
  // Each pass encodes the same records, so the size of the last result serves for all of them in
  // the byte count.
  for (auto _ : state) bytes = write_saves(saves).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

void BM_SaveRead(benchmark::State& state) {
  const std::string bytes = write_saves(bench_saves());
  for (auto _ : state) benchmark::DoNotOptimize(read_saves(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);

// JSON with repeated keys refused against the library's plain parse, on what the backend reads most: a
// "UserDataSave" request body (the record's text inside it) and a score text.
const std::string& save_request_body() {
  static const std::string body = [] {
    // The parentheses matter: they make 37 scores of 8100, where braces would make a list of the
    // two numbers.
    nlohmann::json record = {{"SongScoreList", std::vector<int>(37, 8100)}, {"CurrentSkin", 2}, {"CurrentCharacter", 3},
                             {"IsTutorial", true}, {"SongLength", 37}, {"GameVersion", 4}, {"GDPRagree", true}};
    for (int c = 1; c <= 9; ++c) record["Chara0" + std::to_string(c)] = c % 2 == 0;
    // The first push_back turns the missing "SkinOpenList" entry into an array. The IDs run
    // through five letters for each of nine characters: k = 7 gives "Chara02_C", and only the "A"
    // entries are unlocked.
    for (int k = 0; k < 45; ++k) record["SkinOpenList"].push_back({{"ID", "Chara0" + std::to_string(k / 5 + 1) + "_" + char('A' + k % 5)}, {"IsUnlock", k % 5 == 0}});
    // The record is dumped to text first, so it travels as one long escaped string and a parse of
    // the body meets just three keys.
    return nlohmann::json{{"function_name", "UserDataSave"}, {"argument", record.dump()}, {"generate_events", false}}.dump();
  }();
  return body;
}
const std::string score_text = R"({"LeaderName":"Song_12","Value":8100})";

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = state.range(0) == 0 ? save_request_body() : score_text;
  // The last argument turns exceptions off: bad input would give a discarded value instead of a
  // throw.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text, nullptr, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->Arg(0)->Arg(1);

// Takes the same two texts in the same order as BM_JsonParse, so the difference between matching
// rows is the price of refusing repeated keys.
void BM_JsonParseUniqueKeys(benchmark::State& state) {
  const std::string& text = state.range(0) == 0 ? save_request_body() : score_text;
  for (auto _ : state) benchmark::DoNotOptimize(parse_json_unique_keys<nlohmann::json>(text, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParseUniqueKeys)->Arg(0)->Arg(1);

// The runtime's BinaryFormatter on the same records under Mono (its own timing of one write and
// one read of the file); speedups = Mono's time / ours, both to and from a file on disk.
void BM_MonoBinaryFormatterBeside(benchmark::State& state) {
  if (!on_path("mcs") || !on_path("mono")) {
    state.SkipWithError("Mono is not installed (mono-mcs, mono-runtime)");
    return;
  }
  const fs::path program = scratch_dir() / "Cadence.exe";
  const fs::path file = scratch_dir() / "saved_games.gd";
  bool ok = false;
  // Compiling happens once, outside the measured times. The compiler's output is sent to the error
  // stream, so its messages stay visible instead of being swallowed by run.
  run("mcs -nologo -out:'" + program.string() + "' '" CADENCE_SOURCE_DIR "/tests/formats/mono/SaveInterop.cs' >&2", ok);
  if (!ok) {
    state.SkipWithError("mcs failed");
    return;
  }
  const auto& saves = bench_saves();
  // The file has to exist before the loop, since the Mono program is given its path on the first
  // pass.
  write_saves_file(file, saves);
  double mono_read = 0, mono_write = 0, our_read = 0, our_write = 0;
  for (auto _ : state) {
    std::istringstream line(run("mono '" + program.string() + "' bench '" + file.string() + "' 5", ok));
    double r = 0, w = 0;
    // The program prints the read time first, then the write time, in seconds. If it prints
    // nothing, r ends up zero and the check below stops the benchmark.
    line >> r >> w;
    if (!ok || r <= 0) {
      state.SkipWithError("mono failed");
      return;
    }
    state.SetIterationTime(r + w);
    mono_read += r;
    mono_write += w;
    // Writing comes before reading, so our read is timed on the file this program has just
    // written.
    our_write += seconds_of([&] { write_saves_file(file, saves); });
    our_read += seconds_of([&] { benchmark::DoNotOptimize(read_saves_file(file)); });
  }
  state.counters["mono_write_ms"] = mono_write * 1e3 / static_cast<double>(state.iterations());
  state.counters["mono_read_ms"] = mono_read * 1e3 / static_cast<double>(state.iterations());
  state.counters["ours_write_ms"] = our_write * 1e3 / static_cast<double>(state.iterations());
  state.counters["ours_read_ms"] = our_read * 1e3 / static_cast<double>(state.iterations());
  // Both sums cover the same number of passes, so the count cancels out; a value above 1 means our
  // code was faster.
  state.counters["write_speedup"] = mono_write / our_write;
  state.counters["read_speedup"] = mono_read / our_read;
}
BENCHMARK(BM_MonoBinaryFormatterBeside)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
