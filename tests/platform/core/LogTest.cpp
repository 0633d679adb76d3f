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
  std::filesystem::remove(path);
  auto id = AddFileSink(path.string());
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
  EXPECT_FALSE(std::getline(in, c));
  std::filesystem::remove(path);
}

TEST(Log, FileSinkOnUnwritablePathFails) { EXPECT_EQ(AddFileSink("/nonexistent-dir/x/log.txt"), -1); }

TEST(Log, WritesFromSeveralThreadsAreAllDelivered) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) Log::Write("line");
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(capture.Count("line"), 2000u);
}

TEST(BackendError, TextTellsTransportFromService) {
  backend::BackendError transport{backend::BackendError::Kind::Transport, 0, "", "connection refused"};
  backend::BackendError service{backend::BackendError::Kind::Service, 403, "forbidden", "entity is not yours"};
  EXPECT_EQ(transport.ToString(), "transport error: connection refused");
  EXPECT_EQ(service.ToString(), "service error 403 forbidden: entity is not yours");
}

}  // namespace
}  // namespace vornik
