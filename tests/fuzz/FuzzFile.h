// Shared by the parser fuzz targets: the input bytes as a file the parser opens by name.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

namespace sonivex::fuzz {

// A private folder for this fuzzing process (HOME and XDG folders point here too, so that a
// parser that looks for its data folder stays inside it).
inline const QString& fuzzFolder() {
    static const QString folder = [] {
        const QString f = QDir::tempPath() + QStringLiteral("/sonivex-fuzz-") + QString::number(::getpid());
        QDir().mkpath(f);
        qputenv("HOME", QFile::encodeName(f));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(f + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(f + QStringLiteral("/data")));
        return f;
    }();
    return folder;
}

// Writes the input to `name` inside the fuzz folder and returns its path.
inline QString writeInput(const QString& name, const uint8_t* data, size_t size) {
    const QString path = fuzzFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

}  // namespace sonivex::fuzz
