// The program's 148 genre names, numbered as ID3v1 numbers its genres, and the conversions.
#pragma once
#include <QString>
#include <QStringList>

namespace sonivex {

constexpr int kGenreCount = 148;
constexpr int kNoGenre = 255;

// The names in number order, spelt exactly as the program shows and matches them.
const QStringList& GenreNames();

// Number to name: "" for numbers outside 0..147.
QString GenreConvert(int number);
// Name to number: the first name equal to `name` (case-sensitive), else 255.
int GenreConvert(const QString& name);

// Position of `name` in a genre combo box (an empty entry first, then the 148 names),
// matched ignoring case: genre number + 1, or 0 (the empty entry) when no name matches.
int GenreComboIndex(const QString& name);

}  // namespace sonivex
