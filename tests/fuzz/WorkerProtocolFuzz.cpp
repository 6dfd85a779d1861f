// libFuzzer target: arbitrary bytes as what a convert worker or its batch receives, taken
// message by message the way both sides do; whatever is taken encodes back to bytes that are
// taken again as the same message.
#include <QByteArray>
#include <cstdint>

#include "WorkerProtocol.h"

using namespace sonivex;

namespace {

void takeRequests(QByteArray buffer) {
    for (;;) {
        const qsizetype before = buffer.size();
        WorkerRequest taken;
        if (TakeRequest(buffer, taken) != WorkerMessage::Taken) return;
        if (buffer.size() >= before || taken.row < 1 || taken.total < taken.row) __builtin_trap();
        QByteArray again = EncodeRequest(taken);
        WorkerRequest retaken;
        if (TakeRequest(again, retaken) != WorkerMessage::Taken || !again.isEmpty() || retaken.row != taken.row ||
            retaken.total != taken.total || retaken.source != taken.source || retaken.output != taken.output)
            __builtin_trap();
    }
}

void takeAnswers(QByteArray buffer) {
    for (;;) {
        const qsizetype before = buffer.size();
        const QByteArray unfinished = UnfinishedAnswerLines(buffer);
        WorkerAnswer taken;
        if (TakeAnswer(buffer, taken) != WorkerMessage::Taken) return;
        if (buffer.size() >= before || taken.lines != unfinished || taken.lines.contains('\0')) __builtin_trap();
        QByteArray again = EncodeAnswer(taken);
        WorkerAnswer retaken;
        if (TakeAnswer(again, retaken) != WorkerMessage::Taken || !again.isEmpty() || retaken.lines != taken.lines ||
            retaken.state != taken.state || retaken.cancelled != taken.cancelled || retaken.keptPartialFile != taken.keptPartialFile)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    takeRequests(input);
    takeAnswers(input);
    return 0;
}
