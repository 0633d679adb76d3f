/*
 * Tests the log's outputs: captures in memory, callbacks with a level, plain files and rotating
 * files, and at the end the text of backend errors. Sinks belong to the process-wide Log, so a
 * test that adds one removes it by its id before checking what arrived. A LogCapture instead stops
 * by itself at the end of its scope. Files go to the temporary folder under names with the process
 * id.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend/BackendClient.h"
#include "platform/log/Log.h"

namespace vornik {
namespace {

TEST(Log, CaptureSeesOnlyLinesWrittenWhileItLives) {
  Log::Write("before");
  std::vector<std::string> lines;
  {
    LogCapture capture;
    Log::Write("Save Icon 5");
    Log::Write("Save Icon 5");
    Log::Write("Not an icon");
    // The lines are copied out because the capture ends with this block, while the comparison
    // comes after a further write.
    lines = capture.Lines();
    EXPECT_EQ(capture.Count("Save Icon 5"), 2u);
    EXPECT_TRUE(capture.Contains("Not an icon"));
    EXPECT_FALSE(capture.Contains("before"));
  }
  Log::Write("after");  // the capture is gone; writing must not touch it
  EXPECT_EQ(lines, (std::vector<std::string>{"Save Icon 5", "Save Icon 5", "Not an icon"}));
}

TEST(Log, FileSinkAppendsOneLinePerWrite) {
  auto path = std::filesystem::temp_directory_path() / ("vornik-log-" + std::to_string(::getpid()) + ".txt");
  // The sink appends, so a file left over from a process with the same id would put its old lines
  // first.
  std::filesystem::remove(path);
  const auto sink = AddFileSink(path.string());
  ASSERT_TRUE(sink.Ok()) << sink.Error().message;
  const Log::SinkId id = *sink;
  ASSERT_GE(id, 0);
  Log::Write("Error in loading CarData");
  Log::Write("OpenPanel");
  Log::RemoveSink(id);
  std::ifstream in(path);
  std::string a, b, c;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_EQ(a, "Error in loading CarData");
  EXPECT_EQ(b, "OpenPanel");
  // A third read must fail: two writes give two lines and no empty one after them.
  EXPECT_FALSE(std::getline(in, c));
  std::filesystem::remove(path);
}

// Reads a file as lines without their newlines. A file that cannot be opened gives an empty list,
// so a missing log shows up as a failed comparison.
std::vector<std::string> LinesOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Log, SinksGetTheLinesOfTheirLevelWithTheSameText) {
  std::vector<std::string> quiet;
  std::vector<std::string> all;
  // This sink takes warnings and errors only. The one after it names no level and receives
  // everything, the debug line included.
  Log::SinkId q = Log::AddSink([&quiet](std::string_view line) { quiet.emplace_back(line); }, LogLevel::Warning);
  Log::SinkId a = Log::AddSink([&all](std::string_view line) { all.emplace_back(line); });
  LogCapture capture;
  Log::Write("Score 907 s0: 3 s1: 4 s2: 5 s3: 6 s4: 7");
  Log::Warning("warning: the database can be read by other users");
  Log::Error("render: cannot save screenshot");
  Log::Write(LogLevel::Debug, "Save Icon 5");
  // Both callbacks hold references to vectors of this test, so they must be removed before the
  // vectors go out of scope.
  Log::RemoveSink(q);
  Log::RemoveSink(a);
  EXPECT_EQ(quiet, (std::vector<std::string>{"warning: the database can be read by other users",
                                             "render: cannot save screenshot"}));
  // Four lines were written, one each as plain, warning, error and debug. The first and last are
  // below the warning level and missing from quiet.
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(capture.Lines(), all) << "captures read every line, as scripts do";
}

TEST(Log, RotatingFileKeepsOneOldFileBelowTheLimit) {
  auto dir = std::filesystem::temp_directory_path() / ("vornik-rotate-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto path = dir / "vornik.log";
  {
    std::ofstream old(path);
    old << "from an earlier run\n";  // 20 bytes: the limit counts what is there already
  }
  // With a limit of 64 bytes, the 20 already there plus two lines make 52, and a third would make
  // 68, so the file is rotated before it. Four lines of 16 make exactly 64, which is still
  // allowed.
  const auto sink = AddRotatingFileSink(path.string(), 64);
  ASSERT_TRUE(sink.Ok()) << sink.Error().message;
  const Log::SinkId id = *sink;
  ASSERT_GE(id, 0);
  // Lines of 16 bytes with the newline: a file holds at most four of them. The first file
  // takes two besides its 20 bytes; then line 2 starts vornik.log anew, line 6 once more.
  for (int i = 0; i < 10; ++i) Log::Write("line number " + std::to_string(i) + "..");
  Log::RemoveSink(id);
  EXPECT_EQ(LinesOf(path),
            (std::vector<std::string>{"line number 6..", "line number 7..", "line number 8..", "line number 9.."}));
  EXPECT_EQ(LinesOf(dir / "vornik.log.1"),
            (std::vector<std::string>{"line number 2..", "line number 3..", "line number 4..", "line number 5.."}));
  EXPECT_FALSE(std::filesystem::exists(dir / "vornik.log.2"));
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_LE(std::filesystem::file_size(entry.path()), 64u) << entry.path();
  }
  // The folder does not exist and is not created for the caller; the sink reports an error
  // instead.
  const auto missing = AddRotatingFileSink((dir / "missing" / "x.log").string(), 64);
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.Error().message, "");
  std::filesystem::remove_all(dir);
}

TEST(Log, FileSinkOnUnwritablePathFails) {
  const auto sink = AddFileSink("/nonexistent-dir/x/log.txt");
  ASSERT_FALSE(sink.Ok());
  // The message has to name the path, so that a user can tell which file could not be opened.
  EXPECT_NE(sink.Error().message.find("/nonexistent-dir/x/log.txt"), std::string::npos) << sink.Error().message;
}

TEST(Log, WritesFromSeveralThreadsAreAllDelivered) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) Log::Write("line");
    });
  }
  // Joining comes before the count, so that all 4 times 500 writes are done. A thread still
  // joinable when the vector is destroyed would end the program.
  for (auto& t : threads) t.join();
  EXPECT_EQ(capture.Count("line"), 2000u);
}

TEST(BackendError, TextTellsTransportFromService) {
  // A transport failure has no HTTP status or service code. They stay 0 and empty here, and the
  // text leaves both out.
  backend::BackendError transport{backend::BackendError::Kind::Transport, 0, "", "connection refused"};
  backend::BackendError service{backend::BackendError::Kind::Service, 403, "forbidden", "entity is not yours"};
  EXPECT_EQ(transport.ToString(), "transport error: connection refused");
  EXPECT_EQ(service.ToString(), "service error 403 forbidden: entity is not yours");
}

}  // namespace
}  // namespace vornik
