#include "ServiceBehaviourSuite.h"
#include "support/CaseName.h"

namespace vornik::cloud::testing {
INSTANTIATE_TEST_SUITE_P(Postgres, ServiceBehaviour, ::testing::Values(std::string("postgres")),
                         vornik::testing::ByName{});
}
