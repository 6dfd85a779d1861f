// The media-control interpreter for CD audio: the command strings the CD tab and the CDDB
// dialog send ("open /dev/sr0 type cdaudio alias cd wait shareable", "status cd length track
// 3", ...), answered in the classic reply forms. Drives are device nodes or CD images.
#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <memory>

#include "MciCommand.h"
#include "modAKRip32.h"

namespace sonivex {

// Error codes beyond those of MciCommand.h.
enum : int {
    kMciCannotOpen = 275,
    kMciNotReady = 276,
    kMciOutOfRange = 277,
    kMciAliasInUse = 289,
    kMciNoAudioOutput = 1000,
    kMciEjectUnsupported = 1001,
    kMciEjectNotPermitted = 1002,
    kMciEjectBusy = 1003,
    kMciEjectFailed = 1004,
};

// The error code of an eject's result (0 when it ejected).
int MciEjectError(CdEjectResult result);

// "mm:ss:ff" of a number of blocks (75 frames a second).
QString MciLengthText(int32_t blocks);

class CdMciInterpreter final : public MciInterpreter {
public:
    CdMciInterpreter();
    ~CdMciInterpreter() override;
    [[nodiscard]] int execute(const QString& command, QString* reply) override;
    QString errorText(int code) const override;

    // Installs one interpreter for the whole program (idempotent).
    static void installForProgram();

private:
    struct Device;
    [[nodiscard]] int open(const QString& path, const QString& alias);
    [[nodiscard]] int status(Device& d, const QString& what, QString* reply);
    [[nodiscard]] static bool refreshDisc(Device& d);
    QHash<QString, std::shared_ptr<Device>> devices_;
    QString openFailure_;  // why the last open failed, in words
};

}  // namespace sonivex
