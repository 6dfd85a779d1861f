// GoogleTest main for tests that use Qt: an offscreen QApplication in an isolated home.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestEnvironment.h"
#include "AppIdentity.h"

int main(int argc, char** argv) {
    sonivex::test::isolateEnvironment();
    QApplication app(argc, argv);
    sonivex::applyAppIdentity();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
