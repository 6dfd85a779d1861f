#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>

#include "FormMessagebox.h"

namespace sonivex {
namespace {

QMessageBox::Icon iconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(PromptButtons b) {
    switch (b) {
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    default: return QMessageBox::Ok;
    }
}

PromptAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Abort: return PromptAnswer::Abort;
    case QMessageBox::Ignore: return PromptAnswer::Ignore;
    default: return PromptAnswer::Ok;
    }
}

}  // namespace

QString ShownWindowTitle(const QString& title) {
    const QString program = QGuiApplication::applicationDisplayName();
    if (title.isEmpty() || program.isEmpty() || title.endsWith(program)) return title;
    return title + QStringLiteral(" \u2014 ") + program;
}

int WidthForTitle(const QString& title, const QFont& font) {
    // The window manager draws the title in its own font, often bold and larger; the icon and
    // the title bar's buttons take room beside it.
    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    constexpr int kTitleBarExtras = 140;
    return QFontMetrics(titleFont).horizontalAdvance(ShownWindowTitle(title)) + kTitleBarExtras;
}

void FitTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    // The box sizes itself to its layout when shown: a strut across it keeps the title whole.
    grid->addItem(new QSpacerItem(WidthForTitle(box.windowTitle(), box.font()), 0, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

PromptAnswer MessageBoxPrompt::ask(const PromptRequest& r) {
    QWidget* owner = QApplication::activeWindow();
    if (!r.linkTarget.isEmpty()) {
        FormMessagebox box(r.text, r.linkCaption, r.linkTarget, owner);
        box.exec();
        return PromptAnswer::Ok;
    }
    QMessageBox box(iconOf(r.icon), r.title.isEmpty() ? defaultPromptTitle() : r.title, r.text,
                    buttonsOf(r.buttons), owner);
    FitTitle(box);
    return answerOf(box.exec());
}

}  // namespace sonivex
