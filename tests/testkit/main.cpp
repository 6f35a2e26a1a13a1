// The main of every test binary: the tests run in a temporary station directory.
#include "testkit/station_dir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ws::testkit::Station();
    return RUN_ALL_TESTS();
}
