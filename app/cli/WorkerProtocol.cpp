#include "WorkerProtocol.h"

#include <QFile>
#include <QList>

#include <array>

namespace sonivex {

namespace {

constexpr std::array<std::pair<WorkerRowState, const char*>, 4> kStates = {{
    {WorkerRowState::Done, "done"},
    {WorkerRowState::Failed, "failed"},
    {WorkerRowState::Skipped, "skipped"},
    {WorkerRowState::NotReached, "not-reached"},
}};

// The ends of the first `count` NUL-ended fields of `buffer` from `from`: Incomplete until
// they have all arrived, Malformed when they would run past the longest message.
WorkerMessage findFields(const QByteArray& buffer, qsizetype from, int count, QList<qsizetype>& ends) {
    ends.clear();
    for (int i = 0; i < count; ++i) {
        const qsizetype end = buffer.indexOf('\0', from);
        if (end < 0) return buffer.size() > kMaxWorkerMessage ? WorkerMessage::Malformed : WorkerMessage::Incomplete;
        if (end >= kMaxWorkerMessage) return WorkerMessage::Malformed;
        ends << end;
        from = end + 1;
    }
    return WorkerMessage::Taken;
}

// A row number as sent: decimal digits only, no sign, no leading zero, within int.
bool readCount(const QByteArray& field, int& value) {
    if (field.isEmpty() || field.size() > 9 || field[0] == '0') return false;
    for (const char c : field)
        if (c < '0' || c > '9') return false;
    value = field.toInt();
    return true;
}

}  // namespace

QByteArray EncodeRequest(const WorkerRequest& request) {
    QByteArray r = QByteArray::number(request.row) + '\0' + QByteArray::number(request.total) + '\0' +
                   OutputFormatName(request.output).toLatin1() + '\0' + QFile::encodeName(request.source);
    r.append('\0');
    return r;
}

WorkerMessage TakeRequest(QByteArray& buffer, WorkerRequest& request) {
    QList<qsizetype> ends;
    if (const WorkerMessage found = findFields(buffer, 0, 4, ends); found != WorkerMessage::Taken) return found;
    const auto field = [&](int i) { return i == 0 ? buffer.first(ends[0]) : buffer.sliced(ends[i - 1] + 1, ends[i] - ends[i - 1] - 1); };
    WorkerRequest taken;
    if (!readCount(field(0), taken.row) || !readCount(field(1), taken.total) || taken.total < taken.row)
        return WorkerMessage::Malformed;
    // The format's name exactly as sent (lower case), so that what is taken encodes back the same.
    const std::optional<OutputFormat> output = OutputFormatNamed(QString::fromLatin1(field(2)));
    if (!output || OutputFormatName(*output).toLatin1() != field(2)) return WorkerMessage::Malformed;
    taken.output = *output;
    const QByteArray source = field(3);
    if (source.isEmpty()) return WorkerMessage::Malformed;
    taken.source = QFile::decodeName(source);
    buffer.remove(0, ends[3] + 1);
    request = taken;
    return WorkerMessage::Taken;
}

QByteArray EncodeAnswerEnd(const WorkerAnswer& answer) {
    QByteArray end(1, '\0');
    for (const auto& [state, text] : kStates)
        if (state == answer.state) end += text;
    end += answer.cancelled ? " cancelled " : " finished ";
    end += QFile::encodeName(answer.keptPartialFile);
    end.append('\0');
    return end;
}

QByteArray EncodeAnswer(const WorkerAnswer& answer) {
    QByteArray lines = answer.lines;
    lines.replace('\0', QByteArray());  // printed lines hold no NUL
    return lines + EncodeAnswerEnd(answer);
}

WorkerMessage TakeAnswer(QByteArray& buffer, WorkerAnswer& answer) {
    QList<qsizetype> ends;
    if (const WorkerMessage found = findFields(buffer, 0, 2, ends); found != WorkerMessage::Taken) return found;
    const QByteArray record = buffer.sliced(ends[0] + 1, ends[1] - ends[0] - 1);
    const qsizetype first = record.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : record.indexOf(' ', first + 1);
    if (second < 0) return WorkerMessage::Malformed;
    WorkerAnswer taken;
    const QByteArray state = record.first(first);
    bool known = false;
    for (const auto& [value, text] : kStates) {
        if (state != text) continue;
        taken.state = value;
        known = true;
    }
    const QByteArray end = record.sliced(first + 1, second - first - 1);
    if (!known || (end != "finished" && end != "cancelled")) return WorkerMessage::Malformed;
    taken.cancelled = end == "cancelled";
    taken.keptPartialFile = QFile::decodeName(record.sliced(second + 1));
    taken.lines = buffer.first(ends[0]);
    buffer.remove(0, ends[1] + 1);
    answer = taken;
    return WorkerMessage::Taken;
}

QByteArray UnfinishedAnswerLines(const QByteArray& buffer) {
    const qsizetype mark = buffer.indexOf('\0');
    return mark < 0 ? buffer : buffer.first(mark);
}

}  // namespace sonivex
