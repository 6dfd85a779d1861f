// The messages between a batch conversion and its workers: what is sent is what is taken,
// a message cut short waits for the rest, and bytes that break the rules are refused.
#include <gtest/gtest.h>

#include <QFile>

#include "WorkerProtocol.h"

using namespace sonivex;

namespace {

QByteArray bytes(const char* text, size_t size) { return QByteArray(text, qsizetype(size)); }

void expectSame(const WorkerAnswer& taken, const WorkerAnswer& sent) {
    EXPECT_EQ(taken.lines, sent.lines);
    EXPECT_EQ(taken.state, sent.state);
    EXPECT_EQ(taken.cancelled, sent.cancelled);
    EXPECT_EQ(taken.keptPartialFile, sent.keptPartialFile);
}

const QList<WorkerRequest>& sampleRequests() {
    static const QList<WorkerRequest> requests = {
        {1, 1, QStringLiteral("/music/take.wav"), OutputFormat::Mp3},
        {3, 9, QStringLiteral("/music/two  spaces .wav"), OutputFormat::Mp3},
        {2, 2, QStringLiteral("/music/new\nline.mp3"), OutputFormat::Wave},
        {7, 12, QStringLiteral("/music/ \x1f-mark \u00e9\u4e2d.mp3"), OutputFormat::Mp3},
        {999999999, 999999999, QStringLiteral("relative.mp3"), OutputFormat::Wave},
    };
    return requests;
}

const QList<WorkerAnswer>& sampleAnswers() {
    static const QList<WorkerAnswer> answers = {
        {"[1/3] WAV->MP3\n  source:      /a.wav\n  result:      ok\n", WorkerRowState::Done, false, QString()},
        {"[2/3] WAV->MP3\n  result:      unsupported\n", WorkerRowState::Failed, false, QString()},
        {"[3/3] MP3->WAV\n  result:      skipped (destination exists)\n", WorkerRowState::Skipped, false, QString()},
        {QByteArray(), WorkerRowState::NotReached, true, QString()},
        {"[1/1] WAV->MP3\n", WorkerRowState::Done, true, QStringLiteral("/out/odd name\nwith line.MP3")},
    };
    return answers;
}

TEST(WorkerProtocol, RequestsRoundTripOneAfterAnother) {
    QByteArray stream;
    for (const WorkerRequest& r : sampleRequests()) stream += EncodeRequest(r);
    for (const WorkerRequest& sent : sampleRequests()) {
        WorkerRequest taken;
        ASSERT_EQ(TakeRequest(stream, taken), WorkerMessage::Taken) << sent.source.toStdString();
        EXPECT_EQ(taken.row, sent.row);
        EXPECT_EQ(taken.total, sent.total);
        EXPECT_EQ(taken.source, sent.source);
        EXPECT_EQ(taken.output, sent.output);
    }
    EXPECT_TRUE(stream.isEmpty());
    WorkerRequest none;
    EXPECT_EQ(TakeRequest(stream, none), WorkerMessage::Incomplete);
}

TEST(WorkerProtocol, AnswersRoundTripOneAfterAnother) {
    QByteArray stream;
    for (const WorkerAnswer& a : sampleAnswers()) stream += EncodeAnswer(a);
    for (const WorkerAnswer& sent : sampleAnswers()) {
        WorkerAnswer taken;
        ASSERT_EQ(TakeAnswer(stream, taken), WorkerMessage::Taken);
        expectSame(taken, sent);
    }
    EXPECT_TRUE(stream.isEmpty());
    // The worker prints the lines as they come and the end after them.
    const WorkerAnswer& last = sampleAnswers().last();
    QByteArray printed = last.lines + EncodeAnswerEnd(last);
    EXPECT_EQ(printed, EncodeAnswer(last));
}

// Every message cut anywhere short of its end waits for the rest and leaves the buffer as it
// was; the rest completes it.
template <typename Message, typename Take>
void expectEveryCutWaits(const QByteArray& whole, Take take) {
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray buffer = whole.first(cut);
        Message taken;
        ASSERT_EQ(take(buffer, taken), WorkerMessage::Incomplete) << cut;
        EXPECT_EQ(buffer, whole.first(cut));
        buffer += whole.sliced(cut);
        ASSERT_EQ(take(buffer, taken), WorkerMessage::Taken) << cut;
        EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST(WorkerProtocol, TruncatedMessagesWaitForTheRest) {
    for (const WorkerRequest& sent : sampleRequests()) expectEveryCutWaits<WorkerRequest>(EncodeRequest(sent), TakeRequest);
    for (const WorkerAnswer& sent : sampleAnswers()) {
        const QByteArray whole = EncodeAnswer(sent);
        expectEveryCutWaits<WorkerAnswer>(whole, TakeAnswer);
        // What a worker that dies in the middle printed of the row.
        for (qsizetype cut = 0; cut < whole.size(); ++cut)
            EXPECT_TRUE(sent.lines.startsWith(UnfinishedAnswerLines(whole.first(cut)))) << cut;
    }
}

TEST(WorkerProtocol, HostileRequestsAreRefused) {
    const QByteArray refused[] = {
        bytes("0\0" "1\0" "mp3\0" "a.wav\0", 14),            // rows count from 1
        bytes("2\0" "1\0" "mp3\0" "a.wav\0", 14),            // beyond the total
        bytes("-1\0" "3\0" "mp3\0" "a.wav\0", 15),           // a sign
        bytes("+1\0" "3\0" "mp3\0" "a.wav\0", 15),
        bytes("01\0" "3\0" "mp3\0" "a.wav\0", 15),           // a leading zero
        bytes(" 1\0" "3\0" "mp3\0" "a.wav\0", 15),
        bytes("1x\0" "3\0" "mp3\0" "a.wav\0", 15),
        bytes("\0" "3\0" "mp3\0" "a.wav\0", 13),              // an empty number
        bytes("1\0" "3\0" "mp3\0" "\0", 9),                  // an empty source
        bytes("1\0" "99999999999\0" "mp3\0" "a.wav\0", 24),  // beyond an int
        bytes("1\0" "3\0" "\0" "a.mp3\0", 11),               // no format
        bytes("1\0" "3\0" "ogg\0" "a.mp3\0", 14),            // an unknown format
        bytes("1\0" "3\0" "WAV\0" "a.mp3\0", 14),            // formats are lower case
        QByteArray(kMaxWorkerMessage + 1, 'x'),                // no end in sight
        QByteArray("1") + '\0' + "1" + '\0' + "wav" + '\0' + QByteArray(kMaxWorkerMessage, 'y') + '\0',
    };
    for (const QByteArray& hostile : refused) {
        QByteArray buffer = hostile;
        WorkerRequest taken{5, 6, QStringLiteral("kept")};
        EXPECT_EQ(TakeRequest(buffer, taken), WorkerMessage::Malformed) << hostile.left(40).toStdString();
        EXPECT_EQ(buffer, hostile);  // nothing taken
        EXPECT_EQ(taken.source, QStringLiteral("kept"));
    }
}

TEST(WorkerProtocol, HostileAnswersAreRefused) {
    const QByteArray refused[] = {
        bytes("lines\0\0", 7),                       // no record
        bytes("\0done\0", 6),                        // no end word
        bytes("\0done finished\0", 15),              // no kept-file field
        bytes("\0finished done \0", 16),             // fields swapped
        bytes("\0ok finished \0", 14),               // an unknown state
        bytes("\0done stopped \0", 15),              // an unknown end
        bytes("\0Done finished \0", 16),             // states are lower case
        bytes("\0 done finished \0", 17),
        QByteArray(kMaxWorkerMessage + 1, 'l'),      // lines without end
    };
    for (const QByteArray& hostile : refused) {
        QByteArray buffer = hostile;
        WorkerAnswer taken;
        EXPECT_EQ(TakeAnswer(buffer, taken), WorkerMessage::Malformed) << hostile.left(40).toStdString();
        EXPECT_EQ(buffer, hostile);
    }
    // NULs in the lines to send cannot end the answer early.
    WorkerAnswer sent{bytes("a\0b\n", 4), WorkerRowState::Done, false, QString()};
    QByteArray buffer = EncodeAnswer(sent);
    WorkerAnswer taken;
    ASSERT_EQ(TakeAnswer(buffer, taken), WorkerMessage::Taken);
    EXPECT_EQ(taken.lines, QByteArray("ab\n"));
    EXPECT_TRUE(buffer.isEmpty());
}

}  // namespace
