/*
 * Builds the text values behind the split and join rows: conversion labels, destination paths, the
 * join output name, the Start buttons' checks and the split preview's stop test. Each function
 * only composes its result from its arguments and path helpers such as AddBackslash, GetFolder and
 * GetBaseName.
 */
#include "JobLists.h"

#include "EncoderSettings.h"
#include "JobRow.h"
#include "mainbas.h"

namespace sonivex {

QString SplitJoinType(OutputFormat format) {
    return conversionText({SourceKind::Mp3, format});
}

QString CutDesPath(const QString& source, const QString& splitFolder, OutputFormat format) {
    return AddBackslash(splitFolder) + GetBaseName(source) + QLatin1Char('.') + OutputExtension(format);
}

QString RetargetDesPath(const QString& folder, const QString& desPath) {
    return AddBackslash(folder) + GetFileName(desPath);
}

QString JoinOutputFileFor(const QString& boxText, OutputFormat format) {
    const QString t = boxText.trimmed();
    const QString extension = OutputExtension(format);
    // The name as typed keeps its letter case, its extension too when it is the format's.
    const QString typed = t.mid(t.lastIndexOf(QLatin1Char('.')) + 1);
    // When the text has no '.', lastIndexOf gives -1 and `typed` is the whole text. The file-name
    // test keeps a dot in a folder name from counting as an extension.
    const bool typedFits = GetFileName(t).contains(QLatin1Char('.')) && typed.compare(extension, Qt::CaseInsensitive) == 0;
    return AddBackslash(GetFolder(t)) + GetBaseName(t) + QLatin1Char('.') + (typedFits ? typed : extension);
}

StartCheck CheckStart(JobTab tab, int rowCount, const QString& outputText) {
    // An empty list is reported before the output box is looked at, so an empty list with an empty
    // box gets the Information prompt.
    if (rowCount == 0) {
        switch (tab) {
        case JobTab::Convert: return {QStringLiteral("Please add music files to convert!"), PromptIcon::Information};
        case JobTab::Split: return {QStringLiteral("Please add MP3 files to cut!"), PromptIcon::Information};
        case JobTab::Join: return {QStringLiteral("Please add MP3 files to combine!"), PromptIcon::Information};
        }
    }
    if (outputText.trimmed().isEmpty()) {
        return {QStringLiteral("output directory can not be empty!"), PromptIcon::Critical};
    }
    return {};
}

bool PreviewPassedEnd(const QString& playerTime, const QString& endText) {
    return PreviewPassedEnd(playerTime, double(ParseTimeMsc(endText)));
}

bool PreviewPassedEnd(const QString& playerTime, double endSeconds) {
    const QStringList parts = playerTime.trimmed().split(QLatin1Char(':'));
    // Only mm:ss or hh:mm:ss is read; any other shape returns false, so the preview keeps playing.
    if (parts.size() < 2 || parts.size() > 3) return false;
    long long shown = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int v = part.toInt(&ok);
        if (!ok || v < 0) return false;
        // Parts are read in base 60, so "01:01:01" gives 3661 seconds.
        shown = shown * 60 + v;
    }
    // The end is rounded to hundredths, then integer division gives whole seconds: 12.5 s becomes
    // 1250, then 12, so a shown 00:13 (13) has passed it.
    const long long endHundredths = RoundHalfEven(endSeconds * 100.0);
    return shown > endHundredths / 100;
}

}  // namespace sonivex
