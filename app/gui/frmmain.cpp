/*
 * Builds and drives the frameless, skinned main window: five tab panels shown one at a time behind
 * picture-button tabs, four bottom buttons, three title-area buttons, keyboard shortcuts, two
 * popup menus and one player control whose events reach the visible manager or split panel. The
 * constructor builds the widgets first, then runs the start-up steps inside a try block, ending
 * with SelectTab(0). SelectTab is the single tab switch: it stops playback when the tab changes
 * and runs the CD refresh timer only on tab 4. resizeEvent scales every child recorded by
 * recordLayout, and shutDown does its work once, whether reached from closeEvent or the
 * destructor.
 */
#include "frmmain.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "AppIdentity.h"
#include "CVireoCtrl.h"
#include "DefaultFont.h"
#include "HelpWindow.h"
#include "MciCommand.h"
#include "ManagerPanel.h"
#include "PictureButton.h"
#include "TagSettings.h"
#include "Prompt.h"
#include "Settings.h"
#include "Skin.h"
#include "Version.h"
#include "frmAbout.h"

namespace sonivex {

// The order fixes the tab indexes: 0 manager, 2 split and 4 CD Ripper get special handling in
// SelectTab and shutDown.
const char* const frmmain::kTabCaptions[kTabCount] = {"Manager", "Convert", "Split", "Join", "CD Ripper"};

namespace {

// Tab buttons are 116 wide and 120 apart, leaving a 4 px gap: x = 10, 130, 250, 370, 490.
constexpr int kTabTop = 41;
constexpr int kTabWidth = 116;
constexpr int kTabHeight = 26;
constexpr int kTabStep = 120;
constexpr int kBottomWidth = 61;
constexpr int kBottomHeight = 22;
// Top edge of the bottom buttons; placeBottomButtons centres them horizontally.
constexpr int kBottomTop = 441;

// Makes a three-state picture button (up, hover, down) from skin images drawn with the caption at
// w x h.
PictureButton* makePictureButton(const QString& caption, int w, int h, QWidget* parent) {
    using Skin::ButtonState;
    return new PictureButton(Skin::pictureButton(caption, ButtonState::Up, w, h),
                             Skin::pictureButton(caption, ButtonState::Hover, w, h),
                             Skin::pictureButton(caption, ButtonState::Down, w, h), parent);
}

PictureButton* makeTopButton(Skin::TopButton kind, int w, int h, QWidget* parent) {
    using Skin::ButtonState;
    return new PictureButton(Skin::topButton(kind, ButtonState::Up, w, h),
                             Skin::topButton(kind, ButtonState::Hover, w, h),
                             Skin::topButton(kind, ButtonState::Down, w, h), parent);
}

}  // namespace

frmmain::frmmain(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Sonivex"));
    // A caption-less window that draws its own title area and cannot be resized by the user.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    // Rendered once at the fixed 630 x 476 size and drawn whole by paintEvent.
    background_ = Skin::background(kWidth, kHeight);
    buildControls();
    buildShortcuts();

    // Start-up sequence; an error skips the remaining steps and the window still opens.
    try {
        // Recorded before the panels are placed, so resize scaling starts from the geometry the
        // children have at this point; setPanel records again.
        recordLayout();
        ApplyDefaultFont(this);
        loadStartupValues();
        ApplyTagSettings();
        for (int i = 0; i < kTabCount; ++i) ezbutton1_[i]->setDown(false);
        placePanels();
        // Set before SelectTab(0), so that call sees no tab change and stops no playback.
        currentTab_ = 0;
        buildPopupMenus();
        SelectTab(0);
        (void)SendMciCommand(QStringLiteral("close all"), false);  // nothing may be open
    } catch (...) {
    }
}

frmmain::~frmmain() { shutDown(); }

void frmmain::buildControls() {
    // Each slot starts with a plain TabPanel that setPanel can later replace.
    for (int i = 0; i < kTabCount; ++i) {
        myGroup_[i] = new TabPanel(this);
        myGroup_[i]->setObjectName(QStringLiteral("myGroup%1").arg(i));
        const QString caption = QString::fromLatin1(kTabCaptions[i]);
        auto* b = new PictureButton(Skin::tabButton(caption, false, false, kTabWidth, kTabHeight),
                                    Skin::tabButton(caption, false, true, kTabWidth, kTabHeight),
                                    Skin::tabButton(caption, true, false, kTabWidth, kTabHeight), this);
        b->setObjectName(QStringLiteral("ezbutton1_%1").arg(i));
        b->setGeometry(10 + i * kTabStep, kTabTop, kTabWidth, kTabHeight);
        b->setToolTip(caption);
        // Uses mouseDown rather than clicked, so the tab switches as soon as the button is
        // pressed.
        connect(b, &PictureButton::mouseDown, this, [this, i] { SelectTab(i); });
        ezbutton1_[i] = b;
    }

    static const char* const bottomCaptions[4] = {"About", "Help", "Settings", "Exit"};
    for (int k = 0; k < 4; ++k) {
        bottom_[k] = makePictureButton(QString::fromLatin1(bottomCaptions[k]), kBottomWidth, kBottomHeight, this);
        bottom_[k]->setObjectName(QStringLiteral("cmd%1").arg(QString::fromLatin1(bottomCaptions[k])));
    }
    placeBottomButtons();
    connect(bottom_[0], &QAbstractButton::clicked, this, &frmmain::showAbout);
    connect(bottom_[1], &QAbstractButton::clicked, this, &frmmain::showHelp);
    // openSettings is assigned from outside; while it is empty, the Settings button does nothing.
    connect(bottom_[2], &QAbstractButton::clicked, this, [this] {
        if (openSettings) openSettings(this);
    });
    connect(bottom_[3], &QAbstractButton::clicked, this, &QWidget::close);

    cmdWeb_ = makeTopButton(Skin::TopButton::WebPage, 15, 16, this);
    cmdWeb_->setGeometry(563, 4, 15, 16);
    cmdWeb_->setToolTip(QStringLiteral("Visit our website"));
    // openExternal reports a failure itself, so the result is not needed here.
    connect(cmdWeb_, &QAbstractButton::clicked, this, [] { openExternal(QUrl(kWebPage), kWebPage); });
    cmdMin_ = makeTopButton(Skin::TopButton::Minimise, 15, 16, this);
    cmdMin_->setGeometry(582, 4, 15, 16);
    cmdMin_->setToolTip(QStringLiteral("Minimize"));
    connect(cmdMin_, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    cmdClose_ = makeTopButton(Skin::TopButton::Close, 15, 15, this);
    cmdClose_->setGeometry(600, 5, 15, 15);
    cmdClose_->setToolTip(QStringLiteral("Close"));
    connect(cmdClose_, &QAbstractButton::clicked, this, &QWidget::close);

    // Ticks once a second; SelectTab starts it only for the CD tab.
    cdInfoTimer_.setInterval(1000);
    connect(&cdInfoTimer_, &QTimer::timeout, this, [this] { myGroup_[4]->refreshCdInfo(); });

    // The player's events go to the manager (tab 0) and the split tab (tab 2) while shown.
    vireo_ = std::make_unique<CVireoCtrl>();
    // About-box requests from the player control are shown through the prompt service.
    CVireoCtrl::setAboutBoxHandler(
        [](const QString& title, const QString& text) { inform(text, PromptIcon::Information, title); });
    connect(vireo_.get(), &CVireoCtrl::TimerCode, this, [this](const QString& t) {
        // Time codes arriving while any other tab is shown are dropped.
        if (currentTab_ == 0 || currentTab_ == 2) myGroup_[currentTab_]->playerTimeCode(t);
    });
    connect(vireo_.get(), &CVireoCtrl::StateEvent, this, [this](const QString& s) {
        if (currentTab_ == 0 || currentTab_ == 2) myGroup_[currentTab_]->playerState(s);
    });
}

void frmmain::buildShortcuts() {
    // Each shortcut fires only while this window is active (WindowShortcut).
    auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // Ctrl+O passes the current tab index to addFilesAction and does nothing when it is unset.
    add(QKeySequence::Open, [this] {
        if (addFilesAction) addFilesAction(currentTab_);
    });
    // Ctrl+1 to Ctrl+5 select tabs 0 to 4, since Key_1 + i gives consecutive digit keys.
    for (int i = 0; i < kTabCount; ++i) add(QKeySequence(Qt::CTRL | (Qt::Key_1 + i)), [this, i] { SelectTab(i); });
    add(QKeySequence(Qt::Key_F1), [this] { showHelp(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
}

namespace {

// Controls that take focus with Tab, not looking inside one (a grid's cells, a combo's line).
void collectFocusable(QWidget* parent, QList<QWidget*>& out) {
    // Direct children only. A child that does not take Tab focus is searched inside instead, and
    // separate windows are skipped.
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) continue;
        if (w->focusPolicy() & Qt::TabFocus) {
            out << w;
        } else {
            collectFocusable(w, out);
        }
    }
}

}  // namespace

void frmmain::orderFocusChain() {
    QList<QWidget*> controls;
    collectFocusable(this, controls);
    auto place = [this](QWidget* w) { return w->mapTo(this, QPoint(0, 0)); };
    // Sorted by position in window coordinates, top row first, then left to right; the sort is
    // stable, so controls at the same point keep their findChildren order.
    std::stable_sort(controls.begin(), controls.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = place(a), pb = place(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    // Chains each control to the next; with fewer than two controls nothing is set.
    for (int i = 1; i < controls.size(); ++i) setTabOrder(controls[i - 1], controls[i]);
}

bool frmmain::openExternal(const QUrl& url, const QString& what) {
    if (QDesktopServices::openUrl(url)) return true;
    inform(QStringLiteral("Sonivex could not open %1: no program to show it was found.").arg(what),
           PromptIcon::Warning, QStringLiteral("Sonivex"));
    return false;
}

void frmmain::buildPopupMenus() {
    struct Item {
        const char* caption;
        QStyle::StandardPixmap icon;
    };
    // A separator goes between items, never before the first.
    auto build = [this](const QString& name, std::initializer_list<Item> items) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        bool first = true;
        for (const Item& item : items) {
            if (!first) menu->addSeparator();
            first = false;
            const QString caption = QString::fromLatin1(item.caption);
            QAction* a = menu->addAction(style()->standardIcon(item.icon), caption);
            // name and caption are captured by value, so the signal still carries them after the
            // loop ends.
            connect(a, &QAction::triggered, this, [this, name, caption] { emit menuItemChosen(name, caption); });
        }
        ApplyDefaultFont(menu);
        return menu;
    };
    menuAddProject_ = build(QStringLiteral("AddProject"), {{"Add new playlist", QStyle::SP_FileDialogNewFolder},
                                                           {"Delete playlist", QStyle::SP_TrashIcon},
                                                           {"Rename playlist", QStyle::SP_FileDialogDetailedView},
                                                           {kMeasureTracksItem, QStyle::SP_MediaVolume},
                                                           {kMeasureAlbumItem, QStyle::SP_MediaVolume}});
    menuAddMp3_ = build(QStringLiteral("AddMp3"), {{"Add mp3 file(s)", QStyle::SP_FileIcon},
                                                   {"Add directory", QStyle::SP_DirIcon},
                                                   {"Import m3u playlist", QStyle::SP_FileDialogListView}});
}

// Returns nullptr for unknown names and, after shutDown, for both menus.
QMenu* frmmain::popupMenu(const QString& name) const {
    if (name == QStringLiteral("AddProject")) return menuAddProject_;
    if (name == QStringLiteral("AddMp3")) return menuAddMp3_;
    return nullptr;
}

// An invalid index or a null panel is ignored. The new panel takes the old one's name, geometry
// and visibility before the old one is deleted; then the layout is recorded again and the Tab
// order rebuilt to include the new panel's controls.
void frmmain::setPanel(int index, TabPanel* panel) {
    if (index < 0 || index >= kTabCount || !panel) return;
    TabPanel* old = myGroup_[index];
    panel->setParent(this);
    panel->setObjectName(QStringLiteral("myGroup%1").arg(index));
    panel->setGeometry(panelGeometry(size()));
    panel->setVisible(index == currentTab_);
    myGroup_[index] = panel;
    delete old;
    recordLayout();
    orderFocusChain();
}

QRect frmmain::panelGeometry(const QSize& client) {
    // 10 px side margins, 68 px above for the title area and tabs, 43 px below for the bottom
    // buttons: 630 x 476 gives 10, 68, 610 x 365.
    return QRect(10, 68, client.width() - 20, client.height() - 68 - 43);
}

void frmmain::placePanels() {
    for (TabPanel* p : myGroup_) p->setGeometry(panelGeometry(size()));
}

void frmmain::placeBottomButtons() {
    // Centres the four buttons: lround((630 - 4 * 61) / 2) = 193. Steps of 60 make neighbours
    // overlap by one pixel, giving x 193, 253, 313, 373.
    const int x0 = static_cast<int>(std::lround((kWidth - 4.0 * kBottomWidth) / 2.0));
    for (int k = 0; k < 4; ++k) {
        bottom_[k]->setGeometry(x0 + k * (kBottomWidth - 1), kBottomTop, kBottomWidth, kBottomHeight);
    }
}

void frmmain::SelectTab(int index) {
    if (index < 0 || index >= kTabCount) return;
    for (int i = 0; i < kTabCount; ++i) {
        ezbutton1_[i]->setDown(false);
        myGroup_[i]->hide();
    }
    // Reselecting the current tab leaves playback running; switching stops tabs 0, 2 and 4,
    // whichever was playing.
    if (index != currentTab_) {
        myGroup_[0]->stopPlayback();
        myGroup_[2]->stopPlayback();
        myGroup_[4]->stopPlayback();
    }
    ezbutton1_[index]->setDown(true);
    myGroup_[index]->show();
    currentTab_ = index;

    // Stopped on every switch and restarted only for tab 4, with an immediate refresh so the CD
    // info does not wait a second.
    cdInfoTimer_.stop();
    if (index == 4) {
        cdInfoTimer_.start(1000);
        myGroup_[4]->refreshCdInfo();
    }
    // Tabs 1 through 4 refresh their output info; the manager tab does not.
    if (index >= 1) myGroup_[index]->refreshOutputInfo();
}

void frmmain::recordLayout() {
    // Stores each direct child's geometry and font size at the current client size for resizeEvent
    // to scale from; menus are skipped.
    layout_.clear();
    recordedClient_ = size();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QMenu*>(w)) continue;
        layout_.push_back({w, QRectF(w->geometry()), w->font().pointSizeF()});
    }
}

void frmmain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show goes past this point.
    if (startupNoticeGiven_) return;
    startupNoticeGiven_ = true;
    // A stored output folder that could not be used is told once, with the window up behind
    // the message (the window has no status line to hold it).
    QTimer::singleShot(0, this, [] {
        const QString notice = programValues().outputFolderNotice;
        if (!notice.isEmpty()) inform(notice, PromptIcon::Information, QStringLiteral("Sonivex"));
    });
}

void frmmain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Nothing is scaled while minimised or before recordLayout has run.
    if (isMinimized() || recordedClient_.isEmpty()) return;
    // Scale factors come from the recorded size. For example, 1260 x 952 against 630 x 476 gives
    // 2, so a tab at 10, 41, 116 x 26 becomes 20, 82, 232 x 52 and an 8-point font becomes 16
    // points.
    const qreal sx = qreal(width()) / recordedClient_.width();
    const qreal sy = qreal(height()) / recordedClient_.height();
    for (const LayoutEntry& e : layout_) {
        if (!e.control) continue;
        const QRectF g = e.geometry;
        e.control->setGeometry(QRectF(g.x() * sx, g.y() * sy, g.width() * sx, g.height() * sy).toRect());
        if (e.fontSize > 0) {
            QFont f = e.control->font();
            f.setPointSizeF(e.fontSize * sy);
            e.control->setFont(f);
        }
    }
    // The panels are then set to panelGeometry of the new size, replacing their scaled rectangles.
    placePanels();
    // Unless maximised or full-screen, the window goes back to 630 x 476; that resize runs this
    // handler again with scale 1.
    if (!isMaximized() && !isFullScreen() && size() != QSize(kWidth, kHeight)) resize(kWidth, kHeight);
    // Bottom buttons likewise return to their centred, unscaled places after the scaling.
    placeBottomButtons();
}

void frmmain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

void frmmain::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Dragging the background moves the window as its title bar would.
    manualDrag_ = !(windowHandle() && windowHandle()->startSystemMove());
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void frmmain::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
}

void frmmain::showAbout() {
    frmAbout about(this);
    about.exec();
}

void frmmain::showHelp() { ShowHelp(this); }

void frmmain::closeEvent(QCloseEvent* event) {
    shutDown();
    event->accept();
}

void frmmain::shutDown() {
    // closeEvent and the destructor both call this; the guard makes the second call return at
    // once.
    if (shutDownDone_) return;
    shutDownDone_ = true;
    cdInfoTimer_.stop();
    myGroup_[0]->stopPlayback();
    myGroup_[2]->stopPlayback();
    myGroup_[4]->stopPlayback();
    (void)SendMciCommand(QStringLiteral("close all"), false);  // nothing may be open
    // Each panel shuts down only after playback is stopped and MCI devices are closed.
    for (TabPanel* p : myGroup_) p->shutdown();
    delete menuAddProject_;
    delete menuAddMp3_;
    // Nulled so popupMenu and later code never see deleted menus.
    menuAddProject_ = menuAddMp3_ = nullptr;
}

// Selecting the tab first also stops playback and starts or stops the CD timer, as any SelectTab
// call does; ensurePolished applies the style before the grab.
QImage frmmain::render(int tab) {
    SelectTab(tab);
    ensurePolished();
    return grab().toImage();
}

}  // namespace sonivex
