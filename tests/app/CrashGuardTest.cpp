/*
 * Checks that the crash guard turns signals raised inside RunGuarded into a ProgramError with a
 * fixed number and source while letting ordinary exceptions through, and checks the names
 * ExceptionName gives and when SendMciCommand prompts.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "CrashGuard.h"
#include "MciCommand.h"
#include "ScriptedPrompt.h"

using namespace sonivex;

TEST(ExceptionName, KnownAndUnknownCodes) {
    EXPECT_EQ(ExceptionName(0xC0000005u), "Access Violation");
    EXPECT_EQ(ExceptionName(0xC0000094u), "Integer Divide By Zero");
    EXPECT_EQ(ExceptionName(0xC00000FDu), "Stack Overflow");
    EXPECT_EQ(ExceptionName(0x80000002u), "Data Type Misalignment");
    // Unknown codes are written as "&H" followed by eight upper-case hex digits, zero-padded, so
    // 0xABC gives 00000ABC.
    EXPECT_EQ(ExceptionName(0xABCu), "Unknown (&H00000ABC)");
    EXPECT_EQ(ExceptionName(0xDEADBEEFu), "Unknown (&HDEADBEEF)");
}

namespace {
// A fault must arrive as ProgramError number 10000 with source "MyExceptionFilter"; its
// description is returned, or "no fault" when the step finishes normally.
QString faultName(const std::function<void()>& fault) {
    try {
        RunGuarded(fault);
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.number, 10000);
        EXPECT_EQ(e.source, "MyExceptionFilter");
        return e.description;
    }
    return "no fault";
}
}  // namespace

TEST(CrashGuard, TurnsFaultsIntoProgramErrors) {
    InstallCrashGuard();
    EXPECT_EQ(faultName([] { raise(SIGILL); }), "Illegal Instruction");
    // A bus error is what reading a mapped file that shrank raises: said in words.
    EXPECT_EQ(faultName([] { raise(SIGBUS); }), "the source changed while it was read (the file became shorter)");
    EXPECT_EQ(faultName([] { raise(SIGFPE); }), "Invalid Operation");
    EXPECT_EQ(faultName([] {
                  // The store through volatile to address 16 cannot be optimised away, so the
                  // fault really happens.
                  volatile uintptr_t address = 16;
                  *reinterpret_cast<volatile int*>(address) = 1;
              }),
              "Access Violation");
    // The guard keeps working after a fault, and a clean step passes.
    EXPECT_EQ(faultName([] { raise(SIGILL); }), "Illegal Instruction");
    EXPECT_EQ(faultName([] {}), "no fault");
    RemoveCrashGuard();
    EXPECT_FALSE(CrashGuardInstalled());
}

TEST(CrashGuard, OrdinaryExceptionsPassThrough) {
    InstallCrashGuard();
    // Only faults are converted; an ordinary C++ exception leaves RunGuarded as it is, and the
    // guard still converts the next fault.
    EXPECT_THROW(RunGuarded([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(faultName([] { raise(SIGILL); }), "Illegal Instruction");
    RemoveCrashGuard();
}

TEST(SendMciCommand, CloseAllSucceedsAndErrorsShowOnlyWhenAsked) {
    // ScriptedPrompt records every prompt, so the test sees that a failing command prompts only
    // when its second argument is true.
    sonivex::test::ScriptedPrompt prompt;
    EXPECT_TRUE(SendMciCommand("close all", true));
    EXPECT_FALSE(SendMciCommand("status cd mode", false));
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_FALSE(SendMciCommand("status cd mode", true));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_FALSE(prompt.asked[0].text.isEmpty());
}
