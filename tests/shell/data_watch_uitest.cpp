// A working desk follows another desk's save: at once on a folder that tells
// of its changes, and by its regular look on a share that tells nothing. The
// test asserts that the save arrives, with a limit far above the look's
// period; how long it took is only noted in the test's output.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <functional>
#include <string>

#include "desk/desk_save.h"
#include "desk/view_data.h"
#include "support/qt_ui_env.h"
#include "view_only_support.h"
#include "viewer/qt_data_watch.h"

namespace tavrin {
namespace {

// Well above the regular look's second, well below the half a minute between
// looks that a share used to wait for.
constexpr int kGenerousMs = 20000;

class DataWatchTest : public test::TavrinUiTest {
 protected:
  void TearDown() override {
    watch().UseChangeNotices(true);
    TavrinUiTest::TearDown();
  }
};

TEST_F(DataWatchTest, AWorkingDeskFollowsAnotherDesksSaveWithAndWithoutChangeNotices) {
  DataWatch& watch = this->watch();
  int looks = 0;
  const QMetaObject::Connection counting =
      QObject::connect(&watch, &DataWatch::refreshed, &watch, [&looks] { ++looks; });
  auto other = test::MakeOffice();
  test::WriteOffice(Folder(), *other);
  session().ViewOnly = false;
  std::string error;
  ASSERT_TRUE(RefreshDesk(office(), session(), error)) << error;
  int16_t place = 1;
  ASSERT_EQ(office().TimeTable[1][test::kToday][kAM], place);

  for (const bool notices : {true, false}) {
    SCOPED_TRACE(notices ? "a folder that tells of changes" : "a share that tells nothing");
    watch.UseChangeNotices(notices);
    watch.Start(office(), session());
    // The first look after the start reads whatever was saved meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&looks] { return looks > 0; }, kGenerousMs));
    Settle();

    // Another desk puts Ann somewhere else today.
    place = place == 1 ? 3 : 1;
    other->TimeTable[1][test::kToday] = {place, 0};
    test::WriteOffice(Folder(), *other);
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return office().TimeTable[1][test::kToday][kAM] == place; }, kGenerousMs));
    std::printf("[ NOTE     ] %s: the save was read %lld ms after it was written\n",
                notices ? "change notices" : "no change notices", static_cast<long long>(took.elapsed()));
    watch.Stop();
    looks = 0;
  }
  QObject::disconnect(counting);
}

// With a look every second, files that cannot be read (a damaged file on
// the share) would be read whole every second for as long as they stay so:
// after a few tries they are left until they change.
TEST_F(DataWatchTest, FilesThatCannotBeReadAreTriedAFewTimesAndReadAgainOnceTheyChange) {
  auto other = test::MakeOffice();
  test::WriteOffice(Folder(), *other);
  session().ViewOnly = false;
  std::string error;
  ASSERT_TRUE(RefreshDesk(office(), session(), error)) << error;
  DataWatch& watch = this->watch();
  watch.Start(office(), session());
  Settle();

  WriteAll(PathOf("TimeTable.Dat"), "damaged");
  // A look that only looks reads what the stamp reads; one that reads the
  // set reads more. After a few looks that read, they only look.
  const auto readsOf = [this](const std::function<void()>& look) {
    const int before = files.calls(test::FaultyFileSystem::Op::Read);
    look();
    return files.calls(test::FaultyFileSystem::Op::Read) - before;
  };
  const int stampReads = readsOf([this] { ReadDataStamp(Folder()); });
  ASSERT_GT(readsOf([&watch] { watch.CheckNow(); }), stampReads);  // the set is read, and fails
  bool quiet = false;
  for (int look = 0; look < 10 && !quiet; ++look) quiet = readsOf([&watch] { watch.CheckNow(); }) == stampReads;
  EXPECT_TRUE(quiet) << "the damaged set is read again and again";
  EXPECT_EQ(office().TimeTable[1][test::kToday][kAM], 1);  // what was read stays

  // A sound save is read at once.
  other->TimeTable[1][test::kToday] = {3, 0};
  test::WriteOffice(Folder(), *other);
  EXPECT_TRUE(QTest::qWaitFor([&] { return office().TimeTable[1][test::kToday][kAM] == 3; }, kGenerousMs));
  watch.Stop();
}

}  // namespace
}  // namespace tavrin
