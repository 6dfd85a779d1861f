// The small pieces the job-list tabs are built of: the message title, the file filters and the
// makers of labels and skinned buttons at a fixed place.
#pragma once
#include <QLabel>
#include <QRect>
#include <QString>

#include "PictureButton.h"

namespace sonivex::panelparts {

inline const QString kTitle = QStringLiteral("Sonivex");
inline const QString kMusicFilter =
    QStringLiteral("Music Files(*.MP3;*.WAV;*.FLAC)|*.WAV;*.MP3;*.FLAC|MP3 Files (*.MP3)|*.MP3|Wave Files(*.WAV)|*.WAV|"
                   "FLAC Files(*.FLAC)|*.FLAC");
inline const QString kMp3Filter = QStringLiteral("MP3 Files (*.MP3)|*.MP3");

inline PictureButton* makeButton(const QString& caption, const QRect& g, QWidget* parent, const QString& name) {
    return PictureButton::skinned(caption, g, parent, name);
}

inline QLabel* makeLabel(const QString& text, const QRect& g, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(g);
    return l;
}

}  // namespace sonivex::panelparts
