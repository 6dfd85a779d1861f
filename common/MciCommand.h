// Media-control command strings ("close all", "open /dev/sr0 type cdaudio alias cd", ...),
// answered by one interpreter in the classic reply forms.
#pragma once
#include <QString>

namespace sonivex {

class MciInterpreter {
public:
    virtual ~MciInterpreter() = default;
    // Runs one command; 0 on success, else an error code. `reply` receives the answer text.
    [[nodiscard]] virtual int execute(const QString& command, QString* reply) = 0;
    virtual QString errorText(int code) const = 0;

    static MciInterpreter& instance();
    // Installs the interpreter (not owned); nullptr restores the built-in one.
    static void install(MciInterpreter* interpreter);
};

// Error codes of the interpreter.
enum : int {
    kMciUnrecognizedCommand = 261,
    kMciInvalidDevice = 263,
};

// Sends one command; when it fails and `showError` is set, shows the interpreter's error
// text in a plain message box. True on success.
[[nodiscard]] bool SendMciCommand(const QString& command, bool showError);
// As SendMciCommand, with the reply text.
[[nodiscard]] bool SendMciCommand(const QString& command, bool showError, QString* reply);

}  // namespace sonivex
