#include "FilePicker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeView>

namespace sonivex {
namespace {

std::function<FilePickResult(const FilePickRequest&)>& handler() {
    static std::function<FilePickResult(const FilePickRequest&)> h;
    return h;
}

}  // namespace

void FillDetailColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    // The name takes the width that is left; size, type and date are as wide as their texts.
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    for (int c = 0; c < header->count(); ++c)
        header->setSectionResizeMode(c, c == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

void SetFilePickHandler(std::function<FilePickResult(const FilePickRequest&)> h) { handler() = std::move(h); }

QStringList QtNameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!patterns.contains(p.toUpper())) patterns << p.toUpper();
            if (!patterns.contains(p.toLower())) patterns << p.toLower();
        }
        // A description that names its patterns itself keeps only its words.
        QString description = parts[i];
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

FilePickResult PickFiles(const FilePickRequest& request, QWidget* owner) {
    if (handler()) return handler()(request);
    FilePickResult result;
    QFileDialog dialog(owner, request.title, request.startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog, bool(request.preview));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(QtNameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    switch (request.mode) {
    case FilePickRequest::Mode::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FilePickRequest::Mode::OpenOne:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FilePickRequest::Mode::SaveName:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    }
    FillDetailColumns(dialog);
    if (request.preview) {
        // The highlighted file's information beside the list.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* preview = new QLabel(&dialog);
            preview->setObjectName(QStringLiteral("filePreview"));
            // A column of its own width: the list keeps the rest of the dialog.
            preview->setFixedWidth(240);
            preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            preview->setWordWrap(true);
            preview->setTextFormat(Qt::PlainText);
            preview->setFrameShape(QFrame::StyledPanel);
            preview->setMargin(6);
            const QString hint = QStringLiteral("Highlight an MP3 file to see its information here.");
            preview->setText(hint);
            const int column = grid->columnCount();
            grid->addWidget(preview, 0, column, grid->rowCount(), 1);
            for (int c = 0; c < column; ++c) grid->setColumnStretch(c, 1);
            grid->setColumnStretch(column, 0);
            QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                             [preview, hint, describe = request.preview](const QString& path) {
                if (!QFileInfo(path).isFile()) {
                    preview->setText(hint);
                    return;
                }
                preview->setText(describe(path));
            });
        }
    }
    // Wide enough that the list keeps room for names beside the information column.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        dialog.resize(qMin(request.preview ? 900 : 700, room.width()), qMin(500, room.height()));
    }
    if (dialog.exec() != QDialog::Accepted) return result;
    result.paths = dialog.selectedFiles();
    if (result.paths.isEmpty()) return result;
    result.accepted = true;
    result.folder = dialog.directory().absolutePath();
    return result;
}

}  // namespace sonivex
