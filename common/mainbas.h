// Small stateless helpers shared by every part of the program: time texts, text splitting
// and replacing, path pieces and file tests. Paths use "/" as separator.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sonivex {

enum class CompareMode { Exact, CaseInsensitive };

// Cut `text` at each `delimiter` from the left; after `limit` cuts (-1: none) the rest stays in
// the last element. An empty delimiter gives the whole text. Always cuts + 1 elements.
QStringList SplitText(const QString& text, const QString& delimiter, int limit = -1,
                      CompareMode mode = CompareMode::Exact);

// Replace `search` by `replacement` from position `start` (1-based), at most `count` times
// (-1: all); searching goes on right after each inserted replacement.
QString ReplaceText(const QString& text, const QString& search, const QString& replacement,
                    int start = 1, int count = -1, CompareMode mode = CompareMode::Exact);

// Each non-zero byte becomes the Latin-1 character with that code; zeros are skipped.
QString BytesToText(const QByteArray& bytes);

// Raised by ParseTimeHms for a part that is not a number.
struct TimeTextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "h:m:s" or "m:s" to whole seconds; other shapes give 0. Throws TimeTextError.
int ParseTimeHms(const QString& text);
// "m:s:c" or "m:s" to seconds; other shapes give 0. Test with IsValidTimeText first.
float ParseTimeMsc(const QString& text);
// With two or three ":" parts, false when any part is not a number; true otherwise.
bool IsValidTimeText(const QString& text);
// A time typed on the command line, "m:s:c" (minutes, seconds, hundredths), each part digits
// with an optional fraction ("01:05:30", "1:5.5:0"); blanks around the whole are ignored.
// False for anything else ("nan", "inf", "1e3", "-1", a sign, a missing part).
[[nodiscard]] bool ParseDigitTimeMsc(const QString& text, double& seconds);
// 75 -> "01:15", 6000 -> "100:00".
QString FormatTimeMs(int seconds);
// 75.5 -> "01:15:50"; rounded hundredths carry into the seconds (59.996 -> "01:00:00").
QString FormatTimeMsc(double seconds);
// Kilobytes rounded up by half a kilobyte, with thousands separators: 2000 -> "3K", 0 -> "0K".
QString FormatKilobytes(qint64 bytes);

QString AddBackslash(const QString& path);     // appends "/" unless present; "" -> "/"
QString RemoveBackslash(const QString& path);  // removes one trailing "/"
QString GetFileName(const QString& path);      // after the last "/"
QString GetFolder(const QString& path);        // before the last "/"; "" when none
// File name without its last extension: live.at.home.mp3 -> live.at.home, ".mp3" -> "".
QString GetBaseName(const QString& path);
// Text after the last "." of the whole path, upper case; "" when there is no ".".
QString GetExtension(const QString& path);
// True when something exists under exactly this name: a file, a folder, a device or a symbolic
// link, even a dangling one. The name is literal: "*" and "?" are ordinary characters.
bool FileExists(const QString& path);
// The name under which something exists that is `path` apart from the letter case of its last
// part: `path` itself when it exists, else such a name in its folder (in the folder's
// spelling of `path`); "" when there is none. On Linux "x.WAV" beside "x.wav" would be a second
// file that people take for the same one, so outputs treat such a name as taken.
QString ExistingNameIgnoringCase(const QString& path);
// Every CD drive and CD image the program can read, each followed by "|".
QString ListCdRomDrives();

// Rounds half to even, as the program's percentages and hundredths do.
long long RoundHalfEven(double value);

}  // namespace sonivex
