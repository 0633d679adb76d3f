#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cloud/Clock.h"
#include "cloud/CloudService.h"
#include "cloud/Store.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {

// The database behind one behaviour test: a temporary SQLite file or a fresh PostgreSQL
// database. Open may be called again to reopen the same data.
class StoreUnderTest {
 public:
  virtual ~StoreUnderTest() = default;
  virtual StoreResult<std::unique_ptr<Store>> Open() = 0;
  // Every row of every table the service made, by table; each row its values on one line.
  virtual std::map<std::string, std::vector<std::string>> Rows() = 0;
};

std::unique_ptr<StoreUnderTest> MakeStoreUnderTest(const std::string& kind);

// The one behaviour suite of the service; each test program instantiates it for its
// store ("sqlite" or "postgres").
class ServiceBehaviour : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void Reopen();
  // Registers and signs in; answers the session.
  SignInResult Account(const std::string& email, const std::string& password = "correct horse");

  ServiceSettings settings;
  ManualClock clock;
  std::unique_ptr<StoreUnderTest> database;
  std::unique_ptr<Store> store;
  std::unique_ptr<CloudService> service;
};

}  // namespace vornik::cloud::testing
