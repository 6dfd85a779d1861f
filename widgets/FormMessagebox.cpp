#include "FormMessagebox.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "DefaultFont.h"

namespace sonivex {

FormMessagebox::FormMessagebox(const QString& text, const QString& linkCaption,
                               const QString& linkTarget, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sonivex Message"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    text_ = new QLabel(text, this);
    text_->setWordWrap(true);
    link_ = new QLabel(this);
    link_->setText(QStringLiteral("<a href=\"%1\" style=\"color:#00008b\">%2</a>")
                       .arg(linkTarget.toHtmlEscaped(), linkCaption.toHtmlEscaped()));
    link_->setTextFormat(Qt::RichText);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setOpenExternalLinks(false);
    connect(link_, &QLabel::linkActivated, this, [](const QString& target) {
        QDesktopServices::openUrl(QUrl::fromUserInput(target));
    });

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(text_);
    textColumn->addWidget(link_);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(textColumn, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    ApplyDefaultFont(this);
}

}  // namespace sonivex
