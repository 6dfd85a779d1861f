// The replies of a CDDB server (HTTP or CDDBP, protocol level 6): the status line, the list of
// matches of a query, and the database entry of a read. Outside input: every text loses its
// control characters, numbers are checked, and a reply that is not whole or not CDDB is no
// match or a bad reply, never a crash.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sonivex {

struct CddbMatch {
    QString category, discId, title;
};

struct CddbQueryReply {
    int code = 0;  // 0: no CDDB reply at all
    QList<CddbMatch> matches;
};

struct CddbEntry {
    QString discId, artist, album, genre, year;
    QStringList titles;
    QList<int> trackSeconds;
    int discSeconds = 0;
};

// The three-digit code of the reply's first line; 0 when it has none.
int CddbReplyCode(const QByteArray& reply);
// True when the reply is whole: its first line ended and, for codes whose middle digit is 1
// (a list or an entry follows), the line "." came.
bool CddbReplyWhole(const QByteArray& reply);
// The matches of a "cddb query" reply (200 one, 210/211 a list, 202 none).
CddbQueryReply ParseCddbQueryReply(const QByteArray& reply);
// The entry of a "cddb read" reply (code 210); nothing when it is no entry or lacks the track
// offsets or the titles.
std::optional<CddbEntry> ParseCddbEntry(const QByteArray& reply);

}  // namespace sonivex
