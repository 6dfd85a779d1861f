/*
 * Fills the single program-wide EncoderSettings record from the settings store. It also turns that
 * record into the 332-byte LAME configuration record, with each value a little-endian 32-bit word
 * at its LameField offset, and into the text summary on the job tabs. BuildLameConfig and
 * Mp3OutputInfoText only read the record, so they show whatever the last LoadEncoderSettings
 * stored, or the field defaults before any load.
 */
#include "EncoderSettings.h"

#include "Registry.h"

namespace sonivex {

QString EncoderSettings::method() const {
    // Only trailing blanks are chopped, so the blank-filled "VBR       " becomes "VBR"; leading
    // blanks stay.
    QString m = bitrateMethod;
    while (m.endsWith(QLatin1Char(' '))) m.chop(1);
    return m;
}

EncoderSettings& encoderSettings() {
    // A function-local static is made on the first call and shared by every caller, so each load
    // overwrites the values all jobs see.
    static EncoderSettings settings;
    return settings;
}

namespace {

QString readValue(const char* name) { return Registry::ReadText(kSettingsKey, QLatin1String(name)); }

// A stored number, or the fallback when the value is missing.
int32_t readNumber(const char* name, int32_t fallback) {
    const QString text = readValue(name);
    // Only the store's missing marker gives the fallback; an empty or non-numeric stored text goes
    // through toInt and yields 0.
    if (text == kMissing) return fallback;
    return text.trimmed().toInt();
}

}  // namespace

void LoadEncoderSettings() {
    EncoderSettings& s = encoderSettings();
    // Anything but exactly "MPEG 2", a missing value included, selects MPEG-1 (1).
    s.mpegVersion = readValue("MPEGVersion") == QLatin1String("MPEG 2") ? 0 : 1;

    const QString mode = readValue("ChannelMode");
    // An unknown or missing mode falls to joint stereo (1).
    if (mode == QLatin1String("Stereo")) s.channelMode = 0;
    else if (mode == QLatin1String("Dual Channel")) s.channelMode = 2;
    else if (mode == QLatin1String("Mono")) s.channelMode = 3;
    else s.channelMode = 1;

    // The default rate follows the version just read: 44100 for MPEG-1, 22050 for MPEG-2, so this
    // line must stay after the version is set.
    s.sampleRate = readNumber("SampleRate", s.mpegVersion == 1 ? 44100 : 22050);

    const bool vbr = readValue("BitrateMethod") == QLatin1String("VBR");
    // The method is padded back to ten characters to keep the field's blank-filled form; method()
    // strips it again.
    s.bitrateMethod = QString(vbr ? QStringLiteral("VBR") : QStringLiteral("CBR")).leftJustified(10);
    if (vbr) {
        s.vbrMinBitrate = readNumber("VBRMinBitrate", 128);
        s.vbrMaxBitrate = readNumber("VBRMaxBitrate", 160);
        s.vbrQuality = readNumber("VBRQuality", 2);
    } else {
        s.cbrBitrate = readNumber("CBRBitrate", 128);
    }
}

namespace {

void put32(LameConfig& c, int offset, int32_t value) {
    // Going through uint32_t keeps the shifts well defined for negatives: -1 is written as four
    // 0xFF bytes, and 44100 (0xAC44) as 44, AC, 00, 00.
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) c[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int32_t readConfigInt(const LameConfig& c, int offset) {
    uint32_t v = 0;
    // This is the inverse of put32: byte i supplies bits 8i to 8i+7, so the bytes 44, AC, 00, 00
    // read back as 44100.
    for (int i = 0; i < 4; ++i) v |= uint32_t(c[offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

LameConfig BuildLameConfig(int32_t inputRate, const EncoderSettings& s) {
    LameConfig c{};
    const bool vbr = s.isVbr();
    put32(c, LameField::Kind, 256);
    put32(c, LameField::Version, 1);
    put32(c, LameField::Size, kLameConfigSize);
    // A non-positive input rate, such as 0, becomes 44100.
    put32(c, LameField::InputRate, inputRate > 0 ? inputRate : 44100);
    put32(c, LameField::OutputRate, s.sampleRate);
    put32(c, LameField::Mode, s.channelMode);
    // With VBR the Bitrate word carries the minimum and MaxBitrate the maximum; with CBR the
    // maximum and the quality word are 0.
    put32(c, LameField::Bitrate, vbr ? s.vbrMinBitrate : s.cbrBitrate);
    put32(c, LameField::MaxBitrate, vbr ? s.vbrMaxBitrate : 0);
    put32(c, LameField::Preset, 2);
    put32(c, LameField::MpegVersion, s.mpegVersion);
    put32(c, LameField::Original, -1);
    put32(c, LameField::WriteVbrHeader, vbr ? 1 : 0);
    put32(c, LameField::EnableVbr, vbr ? 1 : 0);
    put32(c, LameField::VbrQuality, vbr ? s.vbrQuality : 0);
    put32(c, LameField::NoReservoir, -1);
    // Psychoacoustic model, emphasis, private, CRC, copyright, ABR, VBR method, strict ISO and
    // quality stay 0, as does the reserved tail.
    return c;
}

QString LameErrorText(int code) {
    switch (code) {
    case 0: return QStringLiteral("No Error");
    case 1: return QStringLiteral("Invalid format");
    case 2: return QStringLiteral("Invalid format parameters");
    case 3: return QStringLiteral("No more handles");
    case 4: return QStringLiteral("Invalid handle");
    case 5: return QStringLiteral("Buffer too small");
    // Codes outside 0 to 5 give an empty text.
    default: return QString();
    }
}

QString Mp3OutputInfoText(const EncoderSettings& s) {
    static const char* const modes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("MPEG Version: ") +
                   (s.mpegVersion == 1 ? QStringLiteral("MPEG1") : QStringLiteral("MPEG2")) + crlf;
    // A mode outside 0 to 3 leaves out the channel line instead of indexing past the table.
    if (s.channelMode >= 0 && s.channelMode <= 3) {
        text += QStringLiteral("Channel Mode: ") + QLatin1String(modes[s.channelMode]) + crlf;
    }
    text += QStringLiteral("Sample Rate: ") + QString::number(s.sampleRate) + QStringLiteral("Hz") + crlf;
    // Only an exact "CBR" prints the CBR lines; any other method, not only "VBR", prints the VBR
    // ones.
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

}  // namespace sonivex
