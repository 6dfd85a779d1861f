// The MP3 encoding settings shared by every job, and the LAME configuration record built
// from them.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace sonivex {

// Loaded from the settings store at the start of every encode.
struct EncoderSettings {
    int32_t mpegVersion = 1;      // 1 = MPEG-1, 0 = MPEG-2
    int32_t channelMode = 1;      // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int32_t sampleRate = 44100;   // output rate in Hz
    QString bitrateMethod = QStringLiteral("CBR       ");  // 10 characters, blank-filled
    int32_t cbrBitrate = 128;     // kbit/s
    int32_t vbrMinBitrate = 128;  // kbit/s
    int32_t vbrMaxBitrate = 160;  // kbit/s
    int32_t vbrQuality = 2;       // 0 (best) to 9

    // The method without its trailing blanks: "CBR" or "VBR".
    QString method() const;
    bool isVbr() const { return method() == QLatin1String("VBR"); }
};

// The program-wide record, refilled by every LoadEncoderSettings.
EncoderSettings& encoderSettings();

// Reads the stored encoding values into encoderSettings(). With CBR the VBR fields keep
// their previous values; with VBR the CBR bit rate does. A stored number that is not a number
// reads as 0, which LAME then refuses.
void LoadEncoderSettings();

// The LAME configuration record: kind 256, version 1, 332 bytes, little-endian.
inline constexpr int kLameConfigSize = 332;
using LameConfig = std::array<uint8_t, kLameConfigSize>;

// Field offsets of the record.
namespace LameField {
inline constexpr int Kind = 0, Version = 4, Size = 8, InputRate = 12, OutputRate = 16, Mode = 20,
                     Bitrate = 24, MaxBitrate = 28, Preset = 32, MpegVersion = 36, PsyModel = 40,
                     Emphasis = 44, Private = 48, Crc = 52, Copyright = 56, Original = 60,
                     WriteVbrHeader = 64, EnableVbr = 68, VbrQuality = 72, AbrBitrate = 76,
                     VbrMethod = 80, NoReservoir = 84, StrictIso = 88, Quality = 92;
}

// The record for the current settings; `inputRate` <= 0 means 44100.
LameConfig BuildLameConfig(int32_t inputRate, const EncoderSettings& settings = encoderSettings());

int32_t readConfigInt(const LameConfig& config, int offset);

// "No Error", "Invalid format", ... for the encoder interface's codes 0 to 5; "" otherwise.
QString LameErrorText(int code);

// The job tabs' encoding summary: the MP3 lines for `settings`, each ending in CR LF.
QString Mp3OutputInfoText(const EncoderSettings& settings);

}  // namespace sonivex
