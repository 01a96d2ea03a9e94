// The Prompts service as the rest of the program reaches it: here, the numeric library's
// failure reports.

#include "store/base/Prompts.h"
#include "analysis/numeric/Probability.h"
#include "support/PromptsScript.h"

#include <gtest/gtest.h>

using namespace corvanel;

TEST(Prompts, ChiSquareFailureReachesTheUser)
{
    testutil::PromptsScript prompts;
    EXPECT_EQ(ChiSquareProb(0, 5), MissingDouble);
    EXPECT_EQ(ChiSquareProb(-2, 1.5), MissingDouble);
    EXPECT_NEAR(ChiSquareProb(1, 3.841), 0.05, 1e-4); // no message for a good value
    EXPECT_EQ(prompts->messages, (QStringList{"0 5", "-2 1.5"}));
}
