#include <gtest/gtest.h>
#include "services/text.h"
#include "tests/sim/sim_machine.h"
TEST(Text, placeholder) { sim::freshMachine(); EXPECT_TRUE(textEquals("A", "A")); }
