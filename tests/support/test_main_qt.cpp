// GoogleTest main for tests that use Qt: an offscreen QApplication in an isolated home.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestEnvironment.h"
#ifdef SONIVEX_HAVE_APP_CORE
#include "AppIdentity.h"
#endif

int main(int argc, char** argv) {
    sonivex::test::isolateEnvironment();
    QApplication app(argc, argv);
#ifdef SONIVEX_HAVE_APP_CORE
    sonivex::applyAppIdentity();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
