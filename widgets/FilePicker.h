// The program's file dialogs: the add-files dialog (several files, the highlighted MP3's
// information beside the list), single-file open and save-as. Tests replace them with a
// handler so that no dialog ever blocks.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace sonivex {

struct FilePickRequest {
    enum class Mode { OpenMany, OpenOne, SaveName };
    Mode mode = Mode::OpenMany;
    QString title;
    QString filter;  // "Text|*.A;*.B|Text|*.C": description and pattern pairs
    QString startFolder;
    QString defaultSuffix;  // without the dot
    // When set, the text shown beside the list for the highlighted regular file (the
    // add-files dialog shows the MP3 information there).
    std::function<QString(const QString& path)> preview;
};

struct FilePickResult {
    bool accepted = false;
    QString folder;     // the dialog's folder
    QStringList paths;  // full paths in the dialog's order
};

FilePickResult PickFiles(const FilePickRequest& request, QWidget* owner = nullptr);

// Replaces the dialogs (tests answer with files); an empty function restores them.
void SetFilePickHandler(std::function<FilePickResult(const FilePickRequest&)> handler);

// The detail view of a dialog of Qt's own: the name column fills the width, the others fit
// their texts.
void FillDetailColumns(QFileDialog& dialog);

// "Text|*.A;*.B|..." as Qt name filters; each pattern is matched in upper and lower case.
QStringList QtNameFilters(const QString& pairs);

}  // namespace sonivex
