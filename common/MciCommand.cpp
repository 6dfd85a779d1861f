#include "MciCommand.h"

#include "Prompt.h"

namespace sonivex {
namespace {

// The interpreter without any CD device: "close all" succeeds (nothing is open), every
// other command names a device that does not exist.
class NoDeviceInterpreter final : public MciInterpreter {
public:
    int execute(const QString& command, QString* reply) override {
        if (reply) reply->clear();
        const QString c = command.simplified().toLower();
        if (c == QStringLiteral("close all") || c == QStringLiteral("close all wait")) return 0;
        if (c.isEmpty()) return kMciUnrecognizedCommand;
        return kMciInvalidDevice;
    }
    QString errorText(int code) const override {
        switch (code) {
        case kMciUnrecognizedCommand: return QStringLiteral("The driver cannot recognize the specified command.");
        case kMciInvalidDevice: return QStringLiteral("The specified device is not open or is not recognized by the driver.");
        default: return QStringLiteral("Unknown media-control error %1.").arg(code);
        }
    }
};

NoDeviceInterpreter g_builtIn;
MciInterpreter* g_installed = nullptr;

}  // namespace

MciInterpreter& MciInterpreter::instance() { return g_installed ? *g_installed : g_builtIn; }
void MciInterpreter::install(MciInterpreter* interpreter) { g_installed = interpreter; }

bool SendMciCommand(const QString& command, bool showError, QString* reply) {
    MciInterpreter& mci = MciInterpreter::instance();
    const int code = mci.execute(command, reply);
    if (code != 0 && showError) {
        Prompt::instance().ask(PromptRequest{mci.errorText(code), PromptIcon::None, PromptButtons::Ok, {}});
    }
    return code == 0;
}

bool SendMciCommand(const QString& command, bool showError) {
    return SendMciCommand(command, showError, nullptr);
}

}  // namespace sonivex
