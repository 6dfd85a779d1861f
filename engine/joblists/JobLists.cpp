#include "JobLists.h"

#include "EncoderSettings.h"
#include "JobRow.h"
#include "mainbas.h"

namespace sonivex {

QString SplitJoinType(OutputFormat format) {
    return conversionText(format == OutputFormat::Mp3 ? ConversionType::Mp3ToMp3 : ConversionType::Mp3ToWav);
}

QString OutputExtension(OutputFormat format) {
    return format == OutputFormat::Mp3 ? QStringLiteral("MP3") : QStringLiteral("WAV");
}

QString CutDesPath(const QString& source, const QString& splitFolder, OutputFormat format) {
    return AddBackslash(splitFolder) + GetBaseName(source) + QLatin1Char('.') + OutputExtension(format);
}

QString RetargetDesPath(const QString& folder, const QString& desPath) {
    return AddBackslash(folder) + GetFileName(desPath);
}

QString JoinOutputFileFor(const QString& boxText, OutputFormat format) {
    const QString t = boxText.trimmed();
    return AddBackslash(GetFolder(t)) + GetBaseName(t) + QLatin1Char('.') + OutputExtension(format);
}

QString Mp3OutputInfoText(const EncoderSettings& s) {
    static const char* const modes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("MPEG Version: ") +
                   (s.mpegVersion == 1 ? QStringLiteral("MPEG1") : QStringLiteral("MPEG2")) + crlf;
    if (s.channelMode >= 0 && s.channelMode <= 3) {
        text += QStringLiteral("Channel Mode: ") + QLatin1String(modes[s.channelMode]) + crlf;
    }
    text += QStringLiteral("Sample Rate: ") + QString::number(s.sampleRate) + QStringLiteral("Hz") + crlf;
    if (s.method() == QLatin1String("CBR")) {
        text += QStringLiteral("Encode Method: CBR") + crlf;
        text += QStringLiteral("Bit Rate: ") + QString::number(s.cbrBitrate) + QStringLiteral("Kbps") + crlf;
    } else {
        text += QStringLiteral("Encode Method: VBR") + crlf;
        text += QStringLiteral("Min. Bit Rate: ") + QString::number(s.vbrMinBitrate) + QStringLiteral("Kbps") + crlf;
        text += QStringLiteral("Max. Bit Rate: ") + QString::number(s.vbrMaxBitrate) + QStringLiteral("Kbps") + crlf;
        text += QStringLiteral("Quality Level: ") + QString::number(s.vbrQuality) + crlf;
    }
    return text;
}

StartCheck CheckStart(JobTab tab, int rowCount, const QString& outputText) {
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

}  // namespace sonivex
