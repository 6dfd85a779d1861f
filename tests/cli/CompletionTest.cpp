// The bash completion, run as bash runs it: the completion file sourced, COMP_WORDS and
// COMP_CWORD set, the function called, COMPREPLY read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ProgramRun.h"
#include "TestEnvironment.h"

using namespace sonivex::test;

namespace {

// The completion script from the source tree: `complete` sources it, and `CompletionInstall`
// compares the installed copy against it byte for byte.
const QString kCompletionFile = QStringLiteral(SONIVEX_SOURCE_DIR "/app/tarnwick.bash-completion");
const QString kProgram = QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick");

// A word of bash, quoted.
QString quoted(const QString& word) {
    // Copied because QString::replace works in place. Each embedded quote becomes '\'' (close the
    // quote, add an escaped quote, reopen it), so a word such as my'song becomes 'my'\''song' and
    // reaches bash as one word.
    QString w = word;
    return QLatin1Char('\'') + w.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // These names cover a space and a leading dash. The cases below expect exactly these four
        // files and the "out" folder as the whole folder listing.
        for (const char* name : {"song.mp3", "take.wav", "my song.mp3", "-odd.mp3"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // "out" is the only folder, so the cases that complete a folder expect just "out".
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    }

    // What the completion offers for `words` (the program's name first), completing the last
    // word, in the test folder; sorted.
    QStringList complete(const QStringList& words) {
        // Each word is quoted so that "my song.mp3" or an empty last word stays a single element
        // of COMP_WORDS.
        QStringList quotedWords;
        for (const QString& w : words) quotedWords << quoted(w);
        // If sourcing fails, the script exits with 3 and the exit-code check shows bash's error.
        // The first arg call fills %1 and %2, and the second fills %3. The '%s' of printf is not a
        // %N marker, so arg leaves it alone. COMP_CWORD is the index of the last word: for
        // {program, "convert", "--o"} it is 2. COMP_POINT at the end of COMP_LINE puts the cursor
        // after the last word.
        const QString script = QStringLiteral(
                                   "source %1 || exit 3\n"
                                   "COMP_WORDS=(%2)\n"
                                   "COMP_CWORD=%3\n"
                                   "COMP_LINE=\"${COMP_WORDS[*]}\"\n"
                                   "COMP_POINT=${#COMP_LINE}\n"
                                   "_tarnwick\n"
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                                   .arg(quoted(kCompletionFile), quotedWords.join(QLatin1Char(' ')))
                                   .arg(words.size() - 1);
        QProcess bash;
        bash.setWorkingDirectory(dir.path());
        // --norc keeps a user's bashrc from adding completions or aliases. The working folder is
        // the test folder, so file completion sees only the fixtures.
        bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(bash.waitForFinished(20000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        // With an empty COMPREPLY, printf still prints its format once, giving one blank line.
        // SkipEmptyParts drops it, so "nothing offered" compares as an empty list.
        QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sorted so the comparison does not depend on the order of COMPREPLY.
        offered.sort();
        return offered;
    }

    // A fresh folder for each test, removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(CompletionTest, CompletesCommandsOptionsValuesAndFiles) {
    const struct {
        QStringList words;
        QStringList expected;
    } cases[] = {
        {{kProgram, "co"}, {"convert"}},
        {{kProgram, "s"}, {"song.mp3", "split"}},  // a file opens the window
        {{kProgram, "--ver"}, {"--version"}},
        {{kProgram, "--screenshot", "t"}, {"take.wav"}},
        {{kProgram, "convert", "--o"}, {"--output", "--overwrite"}},
        {{kProgram, "convert", "-o", ""}, {"out"}},  // a folder
        {{kProgram, "convert", "--output", "o"}, {"out"}},
        {{kProgram, "convert", "-o", "out", "t"}, {"take.wav"}},
        {{kProgram, "convert", "--format", ""}, {"flac", "mp3", "wav"}},  // the words of the value's name
        {{kProgram, "convert", "--format", "m"}, {"mp3"}},
        {{kProgram, "join", "-o", "so"}, {"song.mp3"}},  // a file
        {{kProgram, "split", "--start", ""}, {}},  // a time: nothing to offer
        {{kProgram, "split", "--start", "00:00:00", "my"}, {"my song.mp3"}},
        {{kProgram, "rip", "--de"}, {"--device"}},
        {{kProgram, "rip", "--device", "s"}, {"song.mp3"}},
        {{kProgram, "tag", "--from"}, {"--from-defaults"}},
        {{kProgram, "tag", "--", "-"}, {"-odd.mp3"}},  // after "--" only files
        {{kProgram, "play", "x", ""}, {"-odd.mp3", "my song.mp3", "out", "song.mp3", "take.wav"}},
        {{kProgram, "help", "re"}, {"rename"}},
    };
    for (const auto& c : cases) {
        // The failure message names the words after the program, which keeps the long build path
        // out of it.
        EXPECT_EQ(complete(c.words), c.expected) << c.words.mid(1).join(QLatin1Char(' ')).toStdString();
    }
}

// The options offered for "-" are those the command's own usage lists, so the completion
// cannot drift from the program.
TEST_F(CompletionTest, OffersExactlyTheOptionsEachCommandTakes) {
    // An empty word after the program offers the commands and the folder's entries. The entries
    // that exist on disk are removed, leaving only the commands.
    QStringList commands = complete({kProgram, ""});
    commands.removeIf([&](const QString& word) { return QFileInfo::exists(dir.filePath(word)); });
    ASSERT_EQ(commands.size(), 11) << commands.join(QLatin1Char(' ')).toStdString();
    // MultilineOption makes ^ match at each line start. "  -o, --output FILE" captures -o and
    // --output, and "      --overwrite" captures only --overwrite.
    static const QRegularExpression option(QStringLiteral("^  (?:(-\\w), )? *(--[\\w-]+)"), QRegularExpression::MultilineOption);
    for (const QString& command : commands) {
        const QString usage = runTarnwick({command, QStringLiteral("--help")}).out;
        QStringList expected;
        // Only the text after the first "options:" line is searched, so the usage and command
        // lines above it cannot match.
        for (auto m = option.globalMatch(usage.section(QStringLiteral("\noptions:\n"), 1)); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            if (!found.captured(1).isEmpty()) expected << found.captured(1);
            expected << found.captured(2);
        }
        expected.sort();
        // At least two options are required: if the pattern matched nothing, an empty expected
        // list would equal an empty offer and the test would pass.
        EXPECT_GE(expected.size(), 2) << command.toStdString();
        EXPECT_EQ(complete({kProgram, command, QStringLiteral("-")}), expected) << command.toStdString();
    }
}

// The install puts the completion where bash-completion looks for it, under the program's name.
TEST(CompletionInstall, InstalledUnderTheProgramsName) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // The build is installed into a throwaway prefix so the test's own tree is never touched. The
    // install gets up to two minutes.
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(SONIVEX_BUILD_DIR), QStringLiteral("--prefix"),
                                            prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    QFile installed(prefix.filePath(QStringLiteral("share/bash-completion/completions/tarnwick")));
    QFile source(kCompletionFile);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The installed file must be the source file unchanged, under the program's name.
    EXPECT_EQ(installed.readAll(), source.readAll());
}

}  // namespace
