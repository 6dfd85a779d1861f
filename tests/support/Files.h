// Whole-file reads and writes for the Qt tests.
#pragma once
#include <QByteArray>
#include <QString>

namespace sonivex::test {

// Writes `bytes` as the whole file; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace sonivex::test
