#pragma once
#include <gtest/gtest.h>

#include <string>

namespace sonivex::test {

// Points HOME and the XDG folders at a fresh temporary folder for the whole test process,
// so that no test reads or writes a real user's settings or data. Removed at exit.
void isolateEnvironment();

// The temporary home folder made by isolateEnvironment().
const std::string& testHome();

// Folder of the shared conformance streams: $SONIVEX_VECTORS, else the build's default.
std::string vectorsDir();

// True when `path` names an existing regular file.
bool fileExists(const std::string& path);

// Whether an external program (mpg123, lame, twolame...) is on PATH.
bool haveProgram(const std::string& name);

// Whether SONIVEX_REQUIRE_ORACLES=1 is set (CI): then a test that lacks an oracle tool
// (lame, mpg123, twolame, sox) or the conformance streams fails instead of skipping.
bool oraclesRequired();

}  // namespace sonivex::test

// Skips the current test for want of an oracle tool or the conformance streams, or fails it
// when SONIVEX_REQUIRE_ORACLES=1. `reason` may be a chain of << operands. Like GTEST_SKIP it
// returns from the test body or SetUp (one statement, safe after a bare `if`).
#define SONIVEX_SKIP_WITHOUT_ORACLE(reason)                                                     \
    return ::testing::internal::AssertHelper(::sonivex::test::oraclesRequired()                 \
                                                 ? ::testing::TestPartResult::kFatalFailure     \
                                                 : ::testing::TestPartResult::kSkip,            \
                                             __FILE__, __LINE__,                                \
                                             ::sonivex::test::oraclesRequired()                 \
                                                 ? "SONIVEX_REQUIRE_ORACLES=1 but an oracle is missing" \
                                                 : "")                                          \
        = ::testing::Message() << reason
