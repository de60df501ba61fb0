#include <gtest/gtest.h>

#include <QCoreApplication>

// Data tests need an event loop on the main thread: database results and change
// announcements are delivered there.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
