// The main of every test program. Death tests run in the threadsafe style: by
// the time most of them start, the GL has started its threads, and a child
// forked from a process with running threads can hang on a lock one of them
// held; in this style the child starts the program afresh instead.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
