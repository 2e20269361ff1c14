// The main of test programs that run the model runtime (see end_process.h).
#include <gtest/gtest.h>

#include "end_process.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  talvor::test::end_process(RUN_ALL_TESTS());
}
