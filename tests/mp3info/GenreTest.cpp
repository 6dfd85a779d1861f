// The genre list and its conversions.
#include <gtest/gtest.h>

#include <QSet>

#include "Genres.h"

using namespace sonivex;

namespace {

TEST(Genres, ListHasTheProgramsNamesInOrder) {
    const QStringList& names = GenreNames();
    ASSERT_EQ(names.size(), kGenreCount);
    // The first name of every row of ten, and the irregular spellings, which must stay as they are.
    const struct {
        int number;
        const char* name;
    } checks[] = {{0, "Blues"},          {10, "New Age"},         {14, "R&B"},
                  {20, "Alternative"},   {29, "Jazz+Funk"},        {30, "Fusion"},
                  {40, "Alt. Rock"},     {50, "Darkwave"},         {60, "Top 40"},
                  {62, "Pop/Punk"},      {67, "Phychedelic"},      {70, "Trailer"},
                  {78, "Rock & Roll"},   {80, "Folk"},             {85, "Bebob"},
                  {90, "Avantegarde"},   {100, "Humour"},          {110, "Satire"},
                  {117, "power Ballad"}, {120, "Duet"},            {123, "A Capella"},
                  {127, "Drum & Bass"},  {130, "Terror"},          {131, "indie"},
                  {136, "Christian Gangsta Rap"}, {140, "Comteporary Christian"},
                  {144, "Trash Metal"},  {146, "JPop"},            {147, "Synth Pop"}};
    for (const auto& c : checks) EXPECT_EQ(names.at(c.number), QLatin1String(c.name)) << c.number;
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), kGenreCount) << "names are unique";
}

TEST(Genres, NumberToNameAndBack) {
    for (int n = 0; n < kGenreCount; ++n) EXPECT_EQ(GenreConvert(GenreConvert(n)), n) << n;
    for (int n : {-1, 148, 200, 255}) EXPECT_EQ(GenreConvert(n), QString()) << n;
}

TEST(Genres, NameToNumberIsExact) {
    EXPECT_EQ(GenreConvert(QStringLiteral("Rock")), 17);
    EXPECT_EQ(GenreConvert(QStringLiteral("rock")), kNoGenre);
    EXPECT_EQ(GenreConvert(QStringLiteral("Power Ballad")), kNoGenre);
    EXPECT_EQ(GenreConvert(QString()), kNoGenre);
    EXPECT_EQ(GenreConvert(QStringLiteral("Polka ")), kNoGenre);
}

// Dialogs select a genre by name ignoring case; position 0 is the empty entry.
TEST(Genres, ComboIndexIgnoresCase) {
    EXPECT_EQ(GenreComboIndex(QStringLiteral("Rock")), 18);
    EXPECT_EQ(GenreComboIndex(QStringLiteral("ROCK")), 18);
    EXPECT_EQ(GenreComboIndex(QStringLiteral("Power Ballad")), 118);
    EXPECT_EQ(GenreComboIndex(QStringLiteral("Blues")), 1);
    EXPECT_EQ(GenreComboIndex(QString()), 0);
    EXPECT_EQ(GenreComboIndex(QStringLiteral("Polka Dots")), 0);
}

}  // namespace
