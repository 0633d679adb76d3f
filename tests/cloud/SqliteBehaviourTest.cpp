/*
 * Runs the shared ServiceBehaviour tests with "sqlite" as their parameter.
 */
#include "ServiceBehaviourSuite.h"
#include "support/CaseName.h"

namespace vornik::cloud::testing {
INSTANTIATE_TEST_SUITE_P(Sqlite, ServiceBehaviour, ::testing::Values(std::string("sqlite")), vornik::testing::ByName{});
}
