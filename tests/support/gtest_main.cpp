// The test programs' main: runs every test and exits 0 when all passed, 1 when any failed,
// and 77 when none failed but some could not run on this machine (GTEST_SKIP), so that CTest
// and ./test.sh count the program as skipped instead of passed.
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (RUN_ALL_TESTS() != 0) return 1;
    const ::testing::UnitTest *unit = ::testing::UnitTest::GetInstance();
    return unit->skipped_test_count() > 0 ? 77 : 0;
}
