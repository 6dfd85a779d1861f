// The list of playlists on its own: the names as the playlist folder holds them, the current
// one, and the signals a view follows.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "PlaylistListModel.h"
#include "PlaylistStore.h"

using namespace sonivex;

namespace {

class PlaylistListModelTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(PlaylistFolder()).removeRecursively(); }
    static void create(std::initializer_list<const char*> names) {
        for (const char* n : names) ASSERT_EQ(CreatePlaylist(QString::fromUtf8(n)), QString()) << n;
    }

    PlaylistListModel model;
    QSignalSpy resets{&model, &PlaylistListModel::reset};
    QSignalSpy currents{&model, &PlaylistListModel::currentChanged};
};

TEST_F(PlaylistListModelTest, ReloadReadsTheFolderAlphabeticallyWithNoneCurrent) {
    model.reload();  // the folder is made when missing
    EXPECT_TRUE(QDir(PlaylistFolder()).exists());
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.current(), -1);
    EXPECT_EQ(model.currentName(), QString());

    create({"rock", "jazz", "my.list"});
    model.reload();
    EXPECT_EQ(model.names(), (QStringList{"jazz", "my.list", "rock"}));
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(resets.count(), 2);

    model.setCurrent(2);
    EXPECT_EQ(model.currentName(), "rock");
    create({"blues"});
    model.reload();  // a new name moves the others: nothing stays current
    EXPECT_EQ(model.names(), (QStringList{"blues", "jazz", "my.list", "rock"}));
    EXPECT_EQ(model.current(), -1);
    EXPECT_EQ(model.indexOf(QStringLiteral("rock")), 3);
    EXPECT_EQ(model.indexOf(QStringLiteral("Rock")), -1);  // names are exact
    EXPECT_EQ(model.indexOf(QString()), -1);
}

TEST_F(PlaylistListModelTest, CurrentStaysInsideTheNamesAndSignalsOnlyChanges) {
    create({"a", "b", "c"});
    model.reload();
    struct Step {
        int set, current;
        const char* name;
        bool signalled;
    };
    const Step steps[] = {
        {1, 1, "b", true}, {1, 1, "b", false}, {3, -1, "", true}, {-1, -1, "", false},
        {0, 0, "a", true}, {-7, -1, "", true}, {2, 2, "c", true},
    };
    for (const Step& s : steps) {
        const qsizetype before = currents.count();
        model.setCurrent(s.set);
        EXPECT_EQ(model.current(), s.current) << s.set;
        EXPECT_EQ(model.currentName(), QString::fromLatin1(s.name)) << s.set;
        EXPECT_EQ(currents.count() - before, s.signalled ? 1 : 0) << s.set;
        if (s.signalled) {
            EXPECT_EQ(currents.last().at(0).toInt(), s.current);
        }
    }
}

TEST_F(PlaylistListModelTest, RemovingANameLeavesNoneCurrent) {
    create({"a", "b", "c"});
    model.reload();
    model.setCurrent(1);
    model.removeAt(1);
    EXPECT_EQ(model.names(), (QStringList{"a", "c"}));
    EXPECT_EQ(model.current(), -1);
    EXPECT_EQ(resets.count(), 2);
    for (const int outside : {-1, 2, 9}) model.removeAt(outside);  // nothing to remove
    EXPECT_EQ(model.names(), (QStringList{"a", "c"}));
    EXPECT_EQ(resets.count(), 2);
    // The list is what was read: the folder itself is the store's business.
    EXPECT_EQ(PlaylistNames(), (QStringList{"a", "b", "c"}));
}

}  // namespace
