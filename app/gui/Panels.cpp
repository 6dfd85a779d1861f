#include "Panels.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include "CdPanel.h"
#include "ConvertPanel.h"
#include "CVireoCtrl.h"
#include "DroppedFiles.h"
#include "FileDrop.h"
#include "frmGainStatus.h"
#include "frmEditTag.h"
#include "frmmain.h"
#include "frmRenamer.h"
#include "frmSettings.h"
#include "JoinPanel.h"
#include "ManagerPanel.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistModel.h"
#include "Prompt.h"
#include "Remembered.h"
#include "Settings.h"
#include "SplitPanel.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {

JobListPanel* jobPanel(const frmmain& window, int tab) {
    return tab >= 1 && tab <= 3 ? dynamic_cast<JobListPanel*>(window.panel(tab)) : nullptr;
}

const QString* formatName(int tab) {
    switch (tab) {
    case 1: return &RememberedName::ConvertMp3Output;
    case 2: return &RememberedName::SplitOutputFormat;
    case 3: return &RememberedName::JoinOutputFormat;
    default: return nullptr;
    }
}

// The split tab's segment preview plays through the window's one player control.
void ConnectSplitPreview(SplitPanel& split, CVireoCtrl* player) {
    if (!player) return;
    split.previewPlayer.play = [player](const QString& path, int position, int of) {
        player->setFileName(path);
        player->MP3Open();
        player->MP3Seek(position, of);
        player->MP3Play();
    };
    split.previewPlayer.stop = [player] {
        player->MP3Stop();
        player->MP3Close();
    };
    // The player closes its file on MP3Close: stopping and closing let go of it.
    split.previewPlayer.release = [player] {
        player->MP3Stop();
        player->MP3Close();
    };
}

// Where a popup menu opens: below its button when the keyboard pressed it, else at the mouse.
QPoint popupPlace() {
    QWidget* focus = QApplication::focusWidget();
    auto* button = qobject_cast<PictureButton*>(focus);
    if (button && !button->underMouse()) return button->mapToGlobal(QPoint(0, button->height()));
    return QCursor::pos();
}

// The manager's playlist as the list the renamer renames. The new paths are gathered and
// go into the playlist together, so that its file is rewritten once per run (a failure to
// write it is reported by the manager tab).
class PlaylistRenameList final : public RenameList {
public:
    explicit PlaylistRenameList(PlaylistModel& playlist) : playlist_(playlist) {}
    QStringList paths() const override {
        QStringList out = playlist_.paths();
        for (const auto& [index, path] : pending_) out[index] = path;
        return out;
    }
    void setPath(int index, const QString& newPath) override { pending_.append({index, newPath}); }
    QString save() override {
        playlist_.setPaths(pending_);
        pending_.clear();
        return QString();
    }

private:
    PlaylistModel& playlist_;
    QList<std::pair<int, QString>> pending_;
};

}  // namespace

QStringList JobListSuffixes(int tab) {
    if (tab == 1) return {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("flac")};
    return {QStringLiteral("mp3")};
}

void AddDroppedToJobList(frmmain& window, int tab, const QStringList& paths) {
    JobListPanel* panel = jobPanel(window, tab);
    if (!panel) return;
    const SortedFiles sorted = SortFiles(paths, JobListSuffixes(tab));
    for (const QString& path : sorted.accepted) panel->addRow(path);
    const QString what = tab == 1 ? QStringLiteral("this list takes MP3, WAV and FLAC files and folders")
                                  : QStringLiteral("this list takes MP3 files and folders");
    const QString refused = RefusedFilesMessage(sorted.refused, what);
    if (!refused.isEmpty()) inform(refused, PromptIcon::Information, QStringLiteral("Sonivex"));
}

void InstallDialogs(frmmain& window, ManagerPanel& manager) {
    window.openSettings = [&window](QWidget* owner) {
        const QString before = programValues().defaultOutputDirectory;
        ShowSettings(owner);
        const QString after = programValues().defaultOutputDirectory;
        if (after == before) return;
        for (int tab = 1; tab <= 3; ++tab) {
            if (JobListPanel* job = jobPanel(window, tab)) job->followDefaultOutput(before, after);
        }
        if (auto* cd = qobject_cast<CdPanel*>(window.panel(4))) cd->followDefaultOutput(before, after);
    };
    // One tag editor for the window's life: its close mode carries over between uses.
    manager.openTagEditor = [editor = static_cast<frmEditTag*>(nullptr)](QWidget* owner,
                                                                         const QString& path) mutable {
        if (!editor) editor = new frmEditTag(owner);
        editor->editFile(path);
    };
    manager.measureLoudness = [](QWidget* owner, const QStringList& files, bool album) {
        frmGainStatus window(files, album, owner);
        window.exec();
    };
    manager.openRenamer = [](QWidget* owner, PlaylistModel& playlist) {
        PlaylistRenameList list(playlist);
        ShowRenamer(list, owner);
    };
}

void InstallPanels(frmmain& window, const QStringList& addToJobLists, bool quiet) {
    auto* manager = new ManagerPanel;
    window.setPanel(0, manager);
    QObject::connect(manager, &ManagerPanel::popupRequested, &window, [&window](const QString& name) {
        if (QMenu* menu = window.popupMenu(name)) menu->popup(popupPlace());
    });
    QObject::connect(&window, &frmmain::menuItemChosen, manager, &ManagerPanel::menuItemChosen);
    InstallDialogs(window, *manager);
    manager->setPlayer(window.Vireo());
    manager->openMixer(!quiet);

    auto* split = new SplitPanel;
    ConnectSplitPreview(*split, window.Vireo());
    JobListPanel* jobs[3] = {new ConvertPanel, split, new JoinPanel};
    for (int i = 0; i < 3; ++i) {
        const int tab = i + 1;
        JobListPanel* job = jobs[i];
        window.setPanel(tab, job);
        job->choosePlaylistFiles = ChoosePlaylistFiles;
        for (const QString& path : addToJobLists) job->addRow(path);
        QObject::connect(job->grid, &vbalGrid::deleteRequested, job, &JobListPanel::deleteRow);
        AcceptFileDrops(job->grid, [&window, tab](const QStringList& paths) { AddDroppedToJobList(window, tab, paths); });
    }
    window.setPanel(4, new CdPanel);
    window.addFilesAction = [&window, manager](int tab) {
        if (tab == 0) {
            manager->addFiles();
        } else if (JobListPanel* job = jobPanel(window, tab)) {
            job->addFiles();
        }
    };
    window.orderFocusChain();
    window.SelectTab(window.currentTab());
}

void RestoreWindowState(frmmain& window) {
    for (int tab = 1; tab <= 3; ++tab) {
        JobListPanel* job = jobPanel(window, tab);
        // The button's caption; anything else leaves the tab's own first choice.
        const std::optional<OutputFormat> format = OutputFormatCaptioned(RememberedText(*formatName(tab)));
        if (job && format) job->pressFormat(int(*format));
    }
    window.SelectTab(RememberedTab(frmmain::kTabCount));

    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect primaryArea = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    window.move(PlaceWindow(RememberedWindowPosition(), window.size(), screens, primaryArea));
}

void RememberWindowState(const frmmain& window) {
    // One write of the settings file for everything: each write waits for the disk.
    QList<std::pair<QString, QString>> values = {
        {RememberedName::WindowLeft, QString::number(window.pos().x())},
        {RememberedName::WindowTop, QString::number(window.pos().y())},
        {RememberedName::LastTab, QString::number(window.currentTab())},
    };
    static const QString* const outputNames[] = {&RememberedName::ConvertOutputFolder,
                                                 &RememberedName::SplitOutputFolder, &RememberedName::JoinOutputFile};
    for (int tab = 1; tab <= 3; ++tab) {
        if (const JobListPanel* job = jobPanel(window, tab)) {
            // What the output box shows, typed or picked, whether or not a job ran with it; an
            // output that is just the default is not kept, so that it follows the setting.
            const QString output = job->txtOutput->text().trimmed();
            const bool chosen = IsChosenOutput(output, programValues().defaultOutputDirectory,
                                               job->outputIsFile() ? QStringLiteral("output.mp3") : QString());
            values.append({*outputNames[tab - 1], chosen ? output : QString()});
            values.append({*formatName(tab), QLatin1String(OutputFormatDetails(job->format()).caption)});
        }
    }
    Remember(values);
}

}  // namespace sonivex
