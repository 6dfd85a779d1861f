#include "Genres.h"

namespace sonivex {

const QStringList& GenreNames() {
    static const QStringList names = {
        // 0-9
        QStringLiteral("Blues"), QStringLiteral("Classic Rock"), QStringLiteral("Country"),
        QStringLiteral("Dance"), QStringLiteral("Disco"), QStringLiteral("Funk"),
        QStringLiteral("Grunge"), QStringLiteral("Hip-Hop"), QStringLiteral("Jazz"),
        QStringLiteral("Metal"),
        // 10-19
        QStringLiteral("New Age"), QStringLiteral("Oldies"), QStringLiteral("Other"),
        QStringLiteral("Pop"), QStringLiteral("R&B"), QStringLiteral("Rap"),
        QStringLiteral("Reggae"), QStringLiteral("Rock"), QStringLiteral("Techno"),
        QStringLiteral("Industrial"),
        // 20-29
        QStringLiteral("Alternative"), QStringLiteral("Ska"), QStringLiteral("Death Metal"),
        QStringLiteral("Pranks"), QStringLiteral("Soundtrack"), QStringLiteral("Euro-Techno"),
        QStringLiteral("Ambient"), QStringLiteral("Trip Hop"), QStringLiteral("Vocal"),
        QStringLiteral("Jazz+Funk"),
        // 30-39
        QStringLiteral("Fusion"), QStringLiteral("Trance"), QStringLiteral("Classical"),
        QStringLiteral("Instrumental"), QStringLiteral("Acid"), QStringLiteral("House"),
        QStringLiteral("Game"), QStringLiteral("Sound Clip"), QStringLiteral("Gospel"),
        QStringLiteral("Noise"),
        // 40-49
        QStringLiteral("Alt. Rock"), QStringLiteral("Bass"), QStringLiteral("Soul"),
        QStringLiteral("Punk"), QStringLiteral("Space"), QStringLiteral("Meditative"),
        QStringLiteral("Instrumental Pop"), QStringLiteral("Instrumental Rock"),
        QStringLiteral("Ethnic"), QStringLiteral("Gothic"),
        // 50-59
        QStringLiteral("Darkwave"), QStringLiteral("Techno-Industrial"),
        QStringLiteral("Electronic"), QStringLiteral("Pop-Folk"), QStringLiteral("Eurodance"),
        QStringLiteral("Dream"), QStringLiteral("Southern Rock"), QStringLiteral("Comedy"),
        QStringLiteral("Cult"), QStringLiteral("Gangsta Rap"),
        // 60-69
        QStringLiteral("Top 40"), QStringLiteral("Christian Rap"), QStringLiteral("Pop/Punk"),
        QStringLiteral("Jungle"), QStringLiteral("Native American"), QStringLiteral("Cabaret"),
        QStringLiteral("New Wave"), QStringLiteral("Phychedelic"), QStringLiteral("Rave"),
        QStringLiteral("Showtunes"),
        // 70-79
        QStringLiteral("Trailer"), QStringLiteral("Lo-Fi"), QStringLiteral("Tribal"),
        QStringLiteral("Acid Punk"), QStringLiteral("Acid Jazz"), QStringLiteral("Polka"),
        QStringLiteral("Retro"), QStringLiteral("Musical"), QStringLiteral("Rock & Roll"),
        QStringLiteral("Hard Rock"),
        // 80-89
        QStringLiteral("Folk"), QStringLiteral("Folk/Rock"), QStringLiteral("National Folk"),
        QStringLiteral("Swing"), QStringLiteral("Fast-Fusion"), QStringLiteral("Bebob"),
        QStringLiteral("Latin"), QStringLiteral("Revival"), QStringLiteral("Celtic"),
        QStringLiteral("Blue Grass"),
        // 90-99
        QStringLiteral("Avantegarde"), QStringLiteral("Gothic Rock"),
        QStringLiteral("Progressive Rock"), QStringLiteral("Psychedelic Rock"),
        QStringLiteral("Symphonic Rock"), QStringLiteral("Slow Rock"), QStringLiteral("Big Band"),
        QStringLiteral("Chorus"), QStringLiteral("Easy Listening"), QStringLiteral("Acoustic"),
        // 100-109
        QStringLiteral("Humour"), QStringLiteral("Speech"), QStringLiteral("Chanson"),
        QStringLiteral("Opera"), QStringLiteral("Chamber Music"), QStringLiteral("Sonata"),
        QStringLiteral("Symphony"), QStringLiteral("Booty Bass"), QStringLiteral("Primus"),
        QStringLiteral("Porn Groove"),
        // 110-119
        QStringLiteral("Satire"), QStringLiteral("Slow Jam"), QStringLiteral("Club"),
        QStringLiteral("Tango"), QStringLiteral("Samba"), QStringLiteral("Folklore"),
        QStringLiteral("Ballad"), QStringLiteral("power Ballad"), QStringLiteral("Rhythmic Soul"),
        QStringLiteral("Freestyle"),
        // 120-129
        QStringLiteral("Duet"), QStringLiteral("Punk Rock"), QStringLiteral("Drum Solo"),
        QStringLiteral("A Capella"), QStringLiteral("Euro-House"), QStringLiteral("Dance Hall"),
        QStringLiteral("Goa"), QStringLiteral("Drum & Bass"), QStringLiteral("Club-House"),
        QStringLiteral("Hardcore"),
        // 130-139
        QStringLiteral("Terror"), QStringLiteral("indie"), QStringLiteral("Brit Pop"),
        QStringLiteral("Negerpunk"), QStringLiteral("Polsk Punk"), QStringLiteral("Beat"),
        QStringLiteral("Christian Gangsta Rap"), QStringLiteral("Heavy Metal"),
        QStringLiteral("Black Metal"), QStringLiteral("Crossover"),
        // 140-147
        QStringLiteral("Comteporary Christian"), QStringLiteral("Christian Rock"),
        QStringLiteral("Merengue"), QStringLiteral("Salsa"), QStringLiteral("Trash Metal"),
        QStringLiteral("Anime"), QStringLiteral("JPop"), QStringLiteral("Synth Pop"),
    };
    return names;
}

QString GenreConvert(int number) {
    if (number < 0 || number >= kGenreCount) return QString();
    return GenreNames().at(number);
}

int GenreConvert(const QString& name) {
    const int i = static_cast<int>(GenreNames().indexOf(name));
    return i < 0 ? kNoGenre : i;
}

int GenreComboIndex(const QString& name) {
    const QStringList& names = GenreNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i + 1;
    }
    return 0;
}

}  // namespace sonivex
