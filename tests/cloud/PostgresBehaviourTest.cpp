/*
 * Runs the shared ServiceBehaviour tests with "postgres" as their store parameter.
 */
#include "ServiceBehaviourSuite.h"

namespace vornik::cloud::testing {
INSTANTIATE_TEST_SUITE_P(Postgres, ServiceBehaviour, ::testing::Values(std::string("postgres")),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });
}
