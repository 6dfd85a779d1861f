// One program per user session. The first start of the window serves a local socket in the
// user's private runtime folder; a later start hands the files it was given to it (the
// running window adds them and comes to the front) and ends.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;

namespace sonivex {

// The message a later start sends: a first line naming the format, one absolute path per line
// (UTF-8), and an empty line at the end.
QByteArray HandOverMessage(const QStringList& absolutePaths);
// The paths of a complete message; nothing when it is not one (wrong first line, a relative
// path, a NUL, no end line, or larger than kMaxHandOverBytes).
std::optional<QStringList> ParseHandOver(const QByteArray& message);
inline constexpr qsizetype kMaxHandOverBytes = 4 * 1024 * 1024;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `paths` (made absolute here) to a running window. True when one took them: this
    // start then ends. False when none runs (or it does not answer within a few seconds).
    [[nodiscard]] static bool handOver(const QStringList& paths);

    // Serves later starts; `received` runs on this thread with each start's paths (possibly
    // none: the window only comes to the front). False when the socket cannot be served; the
    // program then runs on alone.
    [[nodiscard]] bool listen(std::function<void(const QStringList&)> received);

    // The socket's path (in the runtime folder, private to the user).
    static QString socketPath();

private:
    void takeConnection();
    QLocalServer* server_ = nullptr;
    std::function<void(const QStringList&)> received_;
};

}  // namespace sonivex
