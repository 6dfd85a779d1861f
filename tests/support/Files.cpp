/*
 * QFile wrappers: writing truncates and succeeds only if every byte is written; an unopenable file
 * reads as empty bytes.
 */
#include "Files.h"

#include <QFile>

namespace sonivex::test {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace sonivex::test
