/*
 * Stores a user's unconfirmed documents as JSON text and turns that text back into documents,
 * checking its shape on the way. Keep and Read both go through FileOf, so what one writes for an
 * id the other finds. No document state is held between calls: the folder path is the sole member
 * and the disk holds the rest.
 */
#include "pages/UnsentDocuments.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/files/PrivateFiles.h"
#include "platform/files/SmallFile.h"

namespace vornik::pages {
namespace {

using Json = nlohmann::json;

// Two digits per byte, so different ids give different names and characters such as a slash cannot
// alter the path: "a/1" becomes "612f31". The loop variable is unsigned because a negative char
// would index before the digits.
std::string Hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 0xF];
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
    // Removing a file that does not exist sets no error, so keeping nothing twice succeeds both
    // times.
    std::filesystem::remove(file, error);
    if (error) return Fail("cannot remove " + file.string() + ": " + error.message(), error.value());
    return {};
  }
  Json list = Json::array();
  for (const auto& document : documents) {
    Json item{{"name", document.name}, {"data", document.data}};
    // Left out when unknown, and Read then gives back an empty optional.
    if (document.baseVersion) item["baseVersion"] = *document.baseVersion;
    list.push_back(std::move(item));
  }
  TRY(files::CreatePrivateFolders(folder_));
  // The replace handler turns invalid UTF-8 into the replacement character; the default one would
  // throw.
  return files::WritePrivateFileAtomically(file, list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Expected<std::vector<PendingSaves::Document>> UnsentDocuments::Read(const std::string& entityId) const {
  std::vector<PendingSaves::Document> documents;
  const std::filesystem::path file = FileOf(entityId);
  const auto read = files::ReadSmallFile(file, MaxFileBytes);
  // A successful read without a value gives an empty list, not a failure, and no file is renamed.
  if (read && !*read) return documents;
  std::string problem = read ? std::string() : read.Error().message;
  if (problem.empty()) {
    // With exceptions off, broken JSON yields a discarded value, which fails the array check
    // below.
    Json list = Json::parse(**read, nullptr, false);
    if (!list.is_array()) problem = file.string() + " is not a list of documents";
    for (std::size_t i = 0; problem.empty() && i < list.size(); ++i) {
      const Json& item = list[i];
      if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("data") ||
          !item["data"].is_string()) {
        problem = file.string() + " holds an entry that is not a document";
        break;
      }
      std::optional<std::int64_t> base;
      if (auto found = item.find("baseVersion"); found != item.end()) {
        // A version written as 3.0 or null is refused here, while an absent key is accepted.
        if (!found->is_number_integer()) {
          problem = file.string() + " holds a base version that is not a whole number";
          break;
        }
        base = found->get<std::int64_t>();
      }
      // The entity id comes from the argument, as Keep does not write it into the entries.
      documents.push_back({entityId, item["name"].get<std::string>(), item["data"].get<std::string>(), base});
    }
  }
  // One bad entry fails the whole file: documents already collected from it are not returned.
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
