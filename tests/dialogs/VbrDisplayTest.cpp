// Files with a Xing frame show their average bit rate, marked "VBR", in the manager's
// information panel and in the tag editor; other files show the probed rate.
#include <gtest/gtest.h>

#include <QLabel>

#include "ManagerPanel.h"
#include "ManagerRows.h"
#include "Mp3Fixtures.h"
#include "cMP3Info.h"
#include "frmEditTag.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// MPEG-1 Layer III stereo at 44.1 kHz whose Xing block counts 100 frames and 12000 bytes
// (36.75 kbit/s on average).
QByteArray xingFile() {
    QByteArray data = bytes({0xFF, 0xFB, 0xE0, 0x44});
    data.append(QByteArray(32, '\0'));
    data.append(QByteArray("Xing") + bytes({0, 0, 0, 3, 0, 0, 0, 100, 0, 0, 0x2E, 0xE0}));
    data.append(QByteArray(400, '\0'));
    return data;
}

TEST(VbrDisplay, ManagerPanelAndTagEditor) {
    TempFolder dir;
    const QString vbr = dir.path(QStringLiteral("vbr.mp3")), cbr = dir.path(QStringLiteral("cbr.mp3"));
    writeAll(vbr, xingFile());
    writeAll(cbr, silentFrame());
    cMP3Info reader;
    const QString gap(10, QLatin1Char(' '));
    EXPECT_EQ(BuildManagerInfo(reader, vbr).streamLine,
              "MPEG 1.0" + gap + "Layer 3" + gap + "VBR 37kbps" + gap + "44100Hz" + gap + "Joint stereo");
    reader.setFileName(cbr);
    reader.ReadMP3Header();
    EXPECT_EQ(BuildManagerInfo(reader, cbr).streamLine,
              "MPEG 1.0" + gap + "Layer 3" + gap + QString::number(reader.Bitrate()) + "kbps" + gap + "44100Hz" +
                  gap + "Joint stereo");

    ManagerPanel panel;
    panel.showFile(vbr);
    EXPECT_TRUE(panel.labelStream->text().contains(gap + "VBR 37kbps" + gap));

    frmEditTag editor;
    editor.SetMp3File(vbr);
    EXPECT_EQ(editor.labelInformation->text().split(QLatin1Char('\n')).value(1),
              "MPEG 1.0,  Layer 3,  VBR 37kbps,  44100Hz,  Joint stereo");
}

}  // namespace
