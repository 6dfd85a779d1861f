// The CD tab's state and its media-control conversation: the drive box, the disc fields, the
// track list texts, the one-second poll and Play, Stop, Eject. The tab's widgets show it.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "CdInformation.h"
#include "modAKRip32.h"

namespace sonivex {

class CdTabModel {
public:
    // Drive box: identification texts and paths of the CD access layer, in its order.
    QList<CdDrive> drives;
    int selectedDrive = -1;

    // Fields shown.
    QString totalTrack, length, currentTrack, time, playTimer;
    QStringList trackItems;    // "Track 03  -  [ 04:12 ]  -  [ Title ]" (lengths as mm:ss)
    QStringList trackLengths;  // 1-based list as 0-based: the reply per track (mm:ss:ff)
    bool playing = false;
    bool autoSelect = false;
    QString identity;  // the disc's identity ("" without a disc)

    // Names the lookup found for the disc `identity`: shown before the local CD database's for
    // that disc. forgetFoundNames() goes back to the local CD database alone.
    void setFoundNames(const QString& identity, const CdInformation& info);
    void forgetFoundNames();

    // Fills the drive box from the CD access layer.
    void listDrives();
    // The drive box's path at the selected position ("" when none).
    QString selectedPath() const;

    // Empties every field, the track list and the loaded flag.
    void clear();
    // Opens the selected drive as "cd" and refreshes. False when the open failed (the
    // service's error and "mci fail" were shown).
    [[nodiscard]] bool openSelected(int selectedRow = -1);
    // Reads the disc afresh: counts, lengths, the identity and the local database entry.
    void refresh(int selectedRow);
    // The selected track's number and length.
    void showSelection(int row);

    // One poll round. Returns the row the list should select (-1: leave it).
    struct PollResult {
        bool changed = false;  // fields or list were rebuilt
        int selectRow = -1;
    };
    PollResult poll(int selectedRow);

    // Play from `row` (0-based; -1 = none selected: shows the message). True when playing.
    [[nodiscard]] bool play(int row);
    void stop();
    // Opens the tray, or takes an image out; the fields empty. False (the reason was shown)
    // when the drive did not eject.
    bool eject();

private:
    QString foundIdentity_;
    CdInformation found_;
};

}  // namespace sonivex
