// The main window: a frameless, skinned 630 x 476 window with five tab panels, picture
// buttons and the two popup menus of the manager tab.
#pragma once
#include <QMenu>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "TabPanel.h"

class CVireoCtrl;

namespace sonivex {

class PictureButton;

class frmmain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 476;
    static constexpr int kTabCount = 5;
    static const char* const kTabCaptions[kTabCount];

    explicit frmmain(QWidget* parent = nullptr);
    ~frmmain() override;

    // Replaces panel `index` (0 manager, 1 convert, 2 split, 3 join, 4 CD); the window owns it.
    void setPanel(int index, TabPanel* panel);
    TabPanel* panel(int index) const { return myGroup_[index]; }

    // The tab switch: stops playback when the tab changes, shows the panel, runs the CD timer
    // only on the CD tab and refreshes the tab's encoding summary.
    void SelectTab(int index);
    int currentTab() const { return currentTab_; }
    static QRect panelGeometry(const QSize& client);

    PictureButton* tabButton(int index) const { return ezbutton1_[index]; }
    PictureButton* bottomButton(int index) const { return bottom_[index]; }  // About, Help, Settings, Exit
    PictureButton* webButton() const { return cmdWeb_; }
    PictureButton* minimiseButton() const { return cmdMin_; }
    PictureButton* closeButton() const { return cmdClose_; }
    QMenu* popupMenu(const QString& name) const;
    QTimer* cdInfoTimer() { return &cdInfoTimer_; }
    // The window's one player control, used by the manager and split tabs.
    CVireoCtrl* Vireo() const { return vireo_.get(); }

    // Opens the settings dialog; set by the settings dialog's owner.
    std::function<void(QWidget*)> openSettings;
    // What Ctrl+O does on tab `index` (add files); set with the panels.
    std::function<void(int index)> addFilesAction;

    // Sets the Tab order of every control that takes focus: left to right, top to bottom.
    void orderFocusChain();
    // Opens `url` with the desktop's handler; "could not open ..." through the prompt service
    // when that fails. Returns whether it opened.
    static bool openExternal(const QUrl& url, const QString& what);

    // Renders the window with tab `tab` shown.
    QImage render(int tab);

signals:
    // A popup menu item was chosen: (menu name, item caption).
    void menuItemChosen(const QString& menu, const QString& item);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct LayoutEntry {
        QWidget* control;
        QRectF geometry;
        qreal fontSize;
    };

    void buildControls();
    void buildPopupMenus();
    void recordLayout();
    void placeBottomButtons();
    void placePanels();
    void showAbout();
    void showHelp();
    void shutDown();
    void buildShortcuts();

    std::array<TabPanel*, kTabCount> myGroup_{};
    std::array<PictureButton*, kTabCount> ezbutton1_{};
    std::array<PictureButton*, 4> bottom_{};
    PictureButton* cmdWeb_ = nullptr;
    PictureButton* cmdMin_ = nullptr;
    PictureButton* cmdClose_ = nullptr;
    QMenu* menuAddProject_ = nullptr;
    QMenu* menuAddMp3_ = nullptr;
    QTimer cdInfoTimer_;
    std::unique_ptr<CVireoCtrl> vireo_;
    QPixmap background_;
    std::vector<LayoutEntry> layout_;
    QSize recordedClient_;
    int currentTab_ = 0;
    bool shutDownDone_ = false;
    bool startupNoticeGiven_ = false;
    QPoint dragOffset_;
    bool manualDrag_ = false;
};

}  // namespace sonivex
