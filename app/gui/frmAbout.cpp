/*
 * Builds the modal About dialog: the skin's picture, the version line in bold, two notices, links
 * to the web page and the support mail, and an OK button. linkLabel makes each link a label whose
 * activated target is handed to the desktop to open.
 */
#include "frmAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "DefaultFont.h"
#include "Skin.h"
#include "Version.h"

namespace sonivex {
namespace {

QLabel* linkLabel(const QString& caption, const QString& target, QWidget* parent) {
    // Caption and target are both HTML-escaped before going into the anchor, so a character such
    // as '&' or '"' cannot break the markup.
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#00008b\">%2</a>")
                             .arg(target.toHtmlEscaped(), caption.toHtmlEscaped()),
                         parent);
    l->setCursor(Qt::PointingHandCursor);
    QObject::connect(l, &QLabel::linkActivated, parent,
                     [](const QString& t) { QDesktopServices::openUrl(QUrl(t)); });
    return l;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Sonivex"));
    setModal(true);
    // Turns off the title bar's context help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* picture = new QLabel(this);
    picture->setPixmap(Skin::aboutPicture(320, 70));
    version_ = new QLabel(versionLine(), this);
    QFont bold = version_->font();
    bold.setBold(true);
    version_->setFont(bold);
    auto* notice1 = new QLabel(QStringLiteral("Playlists, tags, conversion, splitting, joining and CD ripping."), this);
    auto* notice2 = new QLabel(QStringLiteral("Copyright \u00a9 Velmora. All rights reserved."), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(version_);
    layout->addWidget(notice1);
    layout->addWidget(notice2);
    layout->addWidget(linkLabel(kWebPage, kWebPage, this));
    // The mail link's target adds mailto: to the address while its caption shows the address
    // alone.
    layout->addWidget(linkLabel(kSupportMail, QStringLiteral("mailto:") + kSupportMail, this));
    layout->addWidget(ok, 0, Qt::AlignRight);
    ApplyDefaultFont(this);
    // Bold is set again after ApplyDefaultFont, keeping the family and point size the label has by
    // then.
    version_->setFont(QFont(version_->font().family(), version_->font().pointSize(), QFont::Bold));
}

}  // namespace sonivex
