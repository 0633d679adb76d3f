/*
 * Runs the shared behaviour suite against SQLite.
 */
#include "ServiceBehaviourSuite.h"

namespace vornik::cloud::testing {
// The parameter also ends each test's name ("/sqlite"), so keep it alphanumeric.
INSTANTIATE_TEST_SUITE_P(Sqlite, ServiceBehaviour, ::testing::Values(std::string("sqlite")),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });
}
