// The layout document's limits (common/LayoutLimits.h) as the writer, the reader and the
// backend service keep them: whatever a page holds, the document written for it reads
// back, and the largest one the limits allow is stored and read back by the real backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "account/LoginManager.h"
#include "backend/EmbeddedBackend.h"
#include "common/LayoutLimits.h"
#include "dashboard/DashboardScene.h"
#include "dashboard/LayoutDocument.h"
#include "platform/log/Log.h"

namespace vornik::dashboard {
namespace {

using ::testing::HasSubstr;
using testing::DashboardScene;
using testing::Record;

// The widest tile the app can hold: every index at its widest (icon "icon_0" is 10,
// kind and colour -1), every slot empty, and a title whose every byte is written as
// \u00XX (the control characters without a short escape like \n).
std::string WidestTitle() {
  std::string longEscapes;
  for (char c = 1; c < 0x20; ++c) {
    if (std::string_view("\b\t\n\f\r").find(c) == std::string_view::npos) longEscapes += c;
  }
  std::string title;
  for (std::size_t i = 0; i < MaxTitleBytes; ++i) title += longEscapes[i % longEscapes.size()];
  return title;
}

CloudBox WidestDocument(std::size_t tiles) {
  CloudBox document;
  for (std::size_t i = 0; i < tiles; ++i) {
    EXPECT_TRUE(AppendTile(document, WidestTitle(), BoxData::XSize()[i % 4], BoxData::YSize()[i % 2], "icon_0",
                           std::make_shared<std::vector<int32_t>>(4, -1), KindData, -1));
  }
  return document;
}

TEST(LayoutDocumentLimitsTest, LongestDocumentBytesIsTheWritersLongestText) {
  struct Case {
    const char* what;
    std::size_t tiles;
  };
  const Case cases[] = {{"no tiles", 0}, {"one tile", 1}, {"two tiles", 2}, {"a full page", MaxTilesPerPage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ToCompactJson(WidestDocument(c.tiles));
    EXPECT_EQ(text.size(), layout::LongestDocumentBytes(c.tiles, MaxTitleBytes));
    EXPECT_LE(text.size(), MaxDocumentBytes);
  }
}

TEST(LayoutDocumentLimitsTest, WriterTakesNoTilePastTheLimit) {
  CloudBox document = WidestDocument(MaxTilesPerPage);
  EXPECT_FALSE(AppendTile(document, "one more", 980, 400, "icon_1", std::make_shared<std::vector<int32_t>>(4, -1),
                          KindData, -1));
  const std::vector<std::size_t> columns = {document.widths.size(), document.heights.size(), document.icons.size(),
                                            document.names.size(),  document.boxData.size(), document.types.size(),
                                            document.colors.size()};
  for (std::size_t size : columns) EXPECT_EQ(size, MaxTilesPerPage);
  auto parsed = ParseCloudBox(ToCompactJson(document));
  ASSERT_TRUE(parsed.document) << parsed.error;
  EXPECT_EQ(parsed.document->TileCount(), MaxTilesPerPage);
}

TEST(LayoutDocumentLimitsTest, WriterCutsATitleAtTheLastWholeCharacterThatReadsBackWithinTheLimit) {
  const std::string a = "\xC3\xA4";  // ä, two bytes
  const std::string bad = "\xFF";    // reads back as U+FFFD, three bytes
  const std::string replacement = "\xEF\xBF\xBD";
  auto repeat = [](const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* what;
    std::string title;
    std::string readBack;
  };
  const Case cases[] = {
      {"at the limit", std::string(MaxTitleBytes, 'x'), std::string(MaxTitleBytes, 'x')},
      {"one byte over", std::string(MaxTitleBytes + 1, 'x'), std::string(MaxTitleBytes, 'x')},
      {"a two-byte character that just fits", std::string(MaxTitleBytes - 2, 'x') + a,
       std::string(MaxTitleBytes - 2, 'x') + a},
      {"a two-byte character across the limit", std::string(MaxTitleBytes - 1, 'x') + a,
       std::string(MaxTitleBytes - 1, 'x')},
      {"invalid bytes that grow when read back", repeat(bad, 67), repeat(replacement, 66)},
      {"escaped control characters", std::string(MaxTitleBytes + 5, '\n'), std::string(MaxTitleBytes, '\n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloudBox document;
    ASSERT_TRUE(AppendTile(document, c.title, 980, 400, "icon_1", std::make_shared<std::vector<int32_t>>(4, -1),
                           KindData, -1));
    auto parsed = ParseCloudBox(ToCompactJson(document));
    ASSERT_TRUE(parsed.document) << parsed.error;
    EXPECT_EQ(parsed.document->names[0], c.readBack);
  }
}

TEST(LayoutDocumentLimitsTest, PagePastTheTileLimitSavesItsFirstTilesAndSaysSo) {
  DashboardScene scene;
  LogCapture log;
  scene.manager->SetBoxManagerLayoutName("FULL1");
  for (std::size_t i = 0; i <= MaxTilesPerPage; ++i) {
    scene.manager->AddLoadedBox(Record(207.5f, 200, {-1, -1, -1, -1}, KindData, -1, "icon_1", std::to_string(i)));
  }
  scene.Seconds(10.2f);
  ASSERT_EQ(scene.StoredTexts().size(), 1u);
  auto parsed = ParseCloudBox(scene.StoredTexts()[0]);
  ASSERT_TRUE(parsed.document) << parsed.error;
  ASSERT_EQ(parsed.document->TileCount(), MaxTilesPerPage);
  EXPECT_EQ(parsed.document->names.back(), std::to_string(MaxTilesPerPage - 1));
  EXPECT_TRUE(log.Contains("Layout of FULL1 has more than 64 tiles; the first 64 are saved"));
}

// ---------------------------------------------------------------- through the real backend

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornik-limits-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Polls the client until it has answered everything, in real time (its worker thread
// does the work); false when that takes longer than a minute.
bool Drain(backend::BackendClient& client, const std::function<void()>& step) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (client.Pending() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    step();
  }
  return true;
}

// A full page of the widest tiles, saved by its dashboard's save trigger into the
// embedded backend (the service on SQLite, with its object-size limit), read back from
// it and decoded.
TEST(LayoutDocumentLimitsTest, LargestDocumentTheLimitsAllowIsStoredAndReadsBackThroughTheBackend) {
  TempFolder folder;
  backend::EmbeddedBackendOptions options;
  options.databasePath = folder.File("limits.sqlite");
  options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
  backend::EmbeddedBackend client(options);

  backend::EntityKey key;
  bool registered = false;
  client.Register({"limits@example.org", "seven chars", false}, [&] { registered = true; }, {});
  client.SignIn("limits@example.org", "seven chars", [&](const backend::EntityKey& k) { key = k; }, {});
  ASSERT_TRUE(Drain(client, [&] { client.Poll(); }));
  ASSERT_TRUE(registered);
  ASSERT_FALSE(key.id.empty());

  ui::Runtime runtime;
  Random random{7};
  runtime.GetServices().random = &random;
  runtime.GetServices().backend = &client;
  runtime.AddPoller([&] { client.Poll(); });
  // Signed in as `key`: cloud storage reads the key from the sign-in controller.
  auto& login = runtime.Root().CreateChild("login").AddComponent<account::LoginManager>();
  login.entityId = key.id;
  login.entityType = key.type;
  auto& save = runtime.Root().CreateChild("cloud").AddComponent<pages::SaveCloudManager>();
  auto& page = runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
  BoxManager& manager = *page.GetComponent<BoxManager>();
  save.Watch(manager);
  manager.SetBoxManagerLayoutName("WIDEST1");
  const CloudBox widest = WidestDocument(MaxTilesPerPage);
  for (auto& record : DecodeRecords(widest, IconRule::AsIs).records) manager.AddLoadedBox(record);

  LogCapture log;
  for (int frame = 0; frame < 612; ++frame) runtime.Step(1.0f / 60);  // past the 10 s save delay
  ASSERT_TRUE(Drain(client, [&] { runtime.Step(1.0f / 60); }));
  EXPECT_FALSE(log.Contains("Error On Load Data")) << ::testing::PrintToString(log.Lines());

  backend::ObjectList objects;
  client.ReadObjects(key, [&](const backend::ObjectList& list) { objects = list; }, {});
  ASSERT_TRUE(Drain(client, [&] { client.Poll(); }));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].name, "WIDEST1");
  const std::string& text = objects[0].data;
  EXPECT_EQ(text, ToCompactJson(widest));
  EXPECT_EQ(text.size(), layout::LongestDocumentBytes(MaxTilesPerPage, MaxTitleBytes));

  auto parsed = ParseCloudBox(text);
  ASSERT_TRUE(parsed.document) << parsed.error;
  auto decoded = DecodeRecords(*parsed.document, IconRule::SubstituteMissing);
  ASSERT_EQ(decoded.records.size(), MaxTilesPerPage) << decoded.error;
  for (const auto& record : decoded.records) {
    EXPECT_EQ(record->boxName, WidestTitle());
    EXPECT_EQ(record->spritePath, "icon_0");
  }
}

}  // namespace
}  // namespace vornik::dashboard
