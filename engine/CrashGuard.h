// Turns a processor fault (bad memory access, division by zero, illegal instruction) inside a
// guarded job step into an ordinary program error, so the job window can report it.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace sonivex {

// An error with a number, a source and a description, as a job window reports it.
struct ProgramError : std::runtime_error {
    ProgramError(int number, QString source, QString description)
        : std::runtime_error(description.toStdString()),
          number(number), source(std::move(source)), description(std::move(description)) {}
    int number;
    QString source;
    QString description;
};

// The name of an exception code: "Access Violation" for 0xC0000005 and so on;
// "Unknown (&H0000ABCD)" for any other code.
QString ExceptionName(uint32_t code);

// Installed while a job window is open.
void InstallCrashGuard();
void RemoveCrashGuard();
bool CrashGuardInstalled();

// Runs one job step. A fault inside it (while the guard is installed) abandons the step and is
// thrown as ProgramError 10000 from "MyExceptionFilter" with ExceptionName of the fault's code.
void RunGuarded(const std::function<void()>& step);

}  // namespace sonivex
