#include "pages/UnsentDocuments.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/files/PrivateFiles.h"
#include "platform/files/SmallFile.h"

namespace vornik::pages {
namespace {

using Json = nlohmann::json;

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += Digits[c >> 4];
    hex += Digits[c & 0xF];
  }
  return hex;
}

}  // namespace

UnsentDocuments::UnsentDocuments(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path UnsentDocuments::FileOf(const std::string& entityId) const {
  return folder_ / (Hex(entityId) + ".json");
}

Expected<void> UnsentDocuments::Keep(const std::string& entityId,
                                     const std::vector<PendingSaves::Document>& documents) const {
  const std::filesystem::path file = FileOf(entityId);
  if (documents.empty()) {
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error) return Fail("cannot remove " + file.string() + ": " + error.message(), error.value());
    return {};
  }
  Json list = Json::array();
  for (const auto& document : documents) list.push_back({{"name", document.name}, {"data", document.data}});
  TRY(files::CreatePrivateFolders(folder_));
  return files::WritePrivateFileAtomically(file, list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Expected<std::vector<PendingSaves::Document>> UnsentDocuments::Read(const std::string& entityId) const {
  std::vector<PendingSaves::Document> documents;
  const std::filesystem::path file = FileOf(entityId);
  const auto read = files::ReadSmallFile(file, MaxFileBytes);
  if (read && !*read) return documents;
  std::string problem = read ? std::string() : read.Error().message;
  if (problem.empty()) {
    Json list = Json::parse(**read, nullptr, false);
    if (!list.is_array()) problem = file.string() + " is not a list of documents";
    for (std::size_t i = 0; problem.empty() && i < list.size(); ++i) {
      const Json& item = list[i];
      if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("data") ||
          !item["data"].is_string()) {
        problem = file.string() + " holds an entry that is not a document";
        break;
      }
      documents.push_back({entityId, item["name"].get<std::string>(), item["data"].get<std::string>()});
    }
  }
  if (!problem.empty()) {
    std::filesystem::path aside = file;
    aside += ".bad";
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
    return Fail(problem + "; moved aside");
  }
  return documents;
}

}  // namespace vornik::pages
