/*
 * Runs the server's start-up inside the test process, from a settings text to bound unit sockets,
 * and checks the state it leaves or the message it shows. The fixture points the common data
 * folder at a temporary one, writes the settings there and loads them; the main object is loaded
 * only after that, since its start-up works from those settings. Messages go to a recording sink,
 * where a test can read them. The last test calls unit registration directly and needs no fixture.
 */
#include "frm_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QTemporaryDir>

#include "library.h"
#include "message_sink.h"
#include "server_process.h"
#include "settings_store.h"
#include "test_records.h"
#include "unit_packet.h"
#include "unit_registry.h"

namespace {

// Start-up in process, on a data folder of its own.
class FrmMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("WANDOREL_COMMON_APPDATA", dir_.path().toUtf8());
    QDir().mkpath(dir_.path() + "/wandorel");
    SetMessageSink(messages_);
  }
  // The variable and the sink outlast the fixture object, so a later test would otherwise inherit
  // a deleted folder and this test's message list.
  void TearDown() override {
    SetMessageSink(nullptr);
    qunsetenv("WANDOREL_COMMON_APPDATA");
  }
  // WriteOnly truncates the file, so each call leaves just the given lines in it, and one test can
  // run several cases in turn.
  void Settings(const QString& lines) {
    QFile f(dir_.path() + "/wandorel/Registry.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.toLatin1());
    f.close();
    Library::InitSettings(SettingsStore::Variant::Server);
  }
  static QString Line(const QString& key, const QString& value) {
    return "\"wandorel browser~Startup~" + key + "\",\"" + value + "\"\r\n";
  }
  QTemporaryDir dir_;
  std::shared_ptr<RecordingMessageSink> messages_ = std::make_shared<RecordingMessageSink>();
};

// The list splits at ~ into Van, Truck, an empty entry and Late. All four take a port, base to
// base + 3, but registration ends at the third, so Late has a socket and no registration: 4 units
// against 2.
TEST_F(FrmMainTest, EveryEntryGetsASocketButRegistrationStopsAtAnEmptyEntry) {
  const int base = ServerProcess::FreePortBase(4);
  Settings(Line("PortBase", QString::number(base)) +
           Line("Mobile Units", "X0A0B0C0D0E0FVan~-00112233AABBTruck~~X0F0F0F0F0F0FLate~") +
           Line("Unit of Measure", "1"));
  // Declared before core, whose hook writes to it by reference, so that it is destroyed after
  // core.
  QString caption;
  frmMain::Hooks hooks;
  hooks.caption = [&caption](const QString& text) { caption = text; };
  frmMain core(hooks);
  ASSERT_TRUE(core.Form__Load()) << (messages_->shown.isEmpty() ? "" : messages_->shown[0].text.toStdString());
  // The machine's name and address, and unit 1's port; never the "any" address of the bind.
  EXPECT_TRUE(caption.startsWith("Local Host = " + QHostInfo::localHostName() + " (")) << caption.toStdString();
  EXPECT_TRUE(caption.endsWith("), Local Port = " + QString::number(base))) << caption.toStdString();
  EXPECT_FALSE(caption.contains("0.0.0.0")) << caption.toStdString();
  EXPECT_EQ(core.State().UnitCount, 4);
  EXPECT_EQ(core.Units().Registered(), 2);
  EXPECT_EQ(core.Units().UnitMacList, "0A:0B:0C:0D:0E:0F_00:11:22:33:AA:BB_");
  EXPECT_EQ(core.Units().UnitDescriptions.value(2), "Truck");
  EXPECT_FALSE(core.State().IsMiles);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(core.Sockets()->LocalPort(k), base + k - 1);
  EXPECT_TRUE(QFileInfo(dir_.path() + "/wandorel/Data/00112233AABB").isDir());
  EXPECT_TRUE(QFileInfo(dir_.path() + "/wandorel/LogFiles").isDir());

  // Unit input off removes the sockets; on again makes them on the same ports.
  core.mPopEnableMUs_Click();
  EXPECT_FALSE(core.Sockets()->IsOpen());
  core.mPopEnableMUs_Click();
  ASSERT_EQ(core.Sockets()->Count(), 4);
  EXPECT_EQ(core.Sockets()->LocalPort(4), base + 3);

  // One click turns the sound on, and the file must hold it while core still exists.
  core.mPopSound_Click();
  QFile f(dir_.path() + "/wandorel/Registry.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\"wandorel browser~Startup~Server Sound\",\"True\"\r\n"));
}

TEST_F(FrmMainTest, StartUpFailuresShowTheirNumberAndEndTheLoad) {
  // Two values that do not convert give 13. An ID with G, which is no hex digit, and one ID listed
  // twice in different letter case give 5.
  const struct {
    QString settings;
    QString message;
  } cases[] = {
      {Line("PortBase", "abc"), "Error 822490/13 in frmMain.Form_Load:\r\nType mismatch"},
      {Line("ReportFresh", "maybe"), "Error 822490/13 in frmMain.Form_Load:\r\nType mismatch"},
      {Line("Mobile Units", "X0A0B0C0D0E0GVan~"), "Error 822490/5 in frmMain.Form_Load:\r\n"},
      {Line("Mobile Units", "X0A0B0C0D0E0FVan~X0a0b0c0d0e0fVan~"), "Error 822490/5 in frmMain.Form_Load:\r\n"},
  };
  for (const auto& c : cases) {
    // The cases share one sink, so an earlier message would break the count of 1 below.
    messages_->shown.clear();
    Settings(c.settings);
    frmMain core({});
    EXPECT_FALSE(core.Form__Load());
    ASSERT_EQ(messages_->shown.size(), 1);
    EXPECT_TRUE(messages_->shown[0].text.startsWith(c.message)) << messages_->shown[0].text.toStdString();
    EXPECT_EQ(messages_->shown[0].title, "wandorel_server");
  }
}

TEST(UnitRegistryTest, IdHashDoesNotDependOnLetterCase) {
  const Hash::HashKeys keys;
  const UnitTable lower = UnitRegistry::Register("X0a0b0c0d0e0fvan~", keys, [](const QString&) {});
  const UnitTable upper = UnitRegistry::Register("X0A0B0C0D0E0Fvan~", keys, [](const QString&) {});
  // Units are numbered from 1, so the single entry is at index 1.
  EXPECT_EQ(lower.IDHashes[1], upper.IDHashes[1]);
  EXPECT_EQ(lower.UnitIDByBytes.value(QByteArray::fromHex("0A0B0C0D0E0F")), "0a0b0c0d0e0f");  // the list's case
}

}  // namespace
