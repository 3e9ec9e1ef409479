#include <gtest/gtest.h>

#include "formats/row_offset_table.h"

int main(int argc, char** argv) {
    // The module fills the table at load; the tests stand in for that.
    fillRowOffsetTable();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
