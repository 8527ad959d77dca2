/*
 * Runs the option and alert commands of a started main form and checks what each leaves in the
 * settings file, in the menu captions and marks, and in Module1's globals. Answers for the input
 * boxes are queued in inputs_->answers before a command runs, and inputs_->asked then shows how
 * often it had to ask. A refused answer makes the command ask again, while a cancelled box ends it
 * without storing anything. The last tests cover the start-up check list when it serves as the
 * About window, and its version text.
 */
#include "display_fixture.h"
#include "list_settings.h"

namespace {

using Answers = QList<std::optional<QString>>;

// Every test begins in normal mode with a running form and three units. A stored unit is a flag, a
// 12-digit id, a name and a closing "~": "X000000000001A~" is unit 000000000001, named A and
// enabled, while a leading "-" marks a disabled one.
class OptionsTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    // Has to come before StartMainForm(), which reads the settings while starting.
    WriteSettings({{"Demo Mode", "False"}, {"Mobile Units", "X000000000001A~-000000000002B~X000000000003C~"}});
    form_ = &StartMainForm();
    ASSERT_FALSE(form_->Unloaded());
    // Drops whatever the start asked, so that the tests count only their own boxes.
    inputs_->asked.clear();
  }
  formMain* form_ = nullptr;
};

TEST_F(OptionsTest, BasePortAnswers) {
  struct Row {
    Answers answers;
    std::optional<QString> stored;  // nullopt: unchanged
    QString caption;
    int asked;
  };
  // An empty answer and a cancelled box both end the command after one question. Refused answers
  // lead to the next question: in the third row "abc", "0", "-5" and "65536" are turned down and
  // the fifth answer, 65535, is the largest port accepted. In the fourth row 2 is still too low
  // and 3 is the first to pass. The last row shows that the text is stored and captioned as typed,
  // leading space included.
  const QList<Row> rows = {
      {{QString()}, std::nullopt, "", 1},
      {{std::nullopt}, std::nullopt, "", 1},
      {{"abc", "0", "-5", "65536", "65535"}, "65535", "Local Port Range Base = 65535", 5},
      // Rounded first: these would give base port 0 or 65536, or a reset port below 1.
      {{"0.5", "1", "2", "65535.5", "2.5", "3"}, "3", "Local Port Range Base = 3", 6},
      {{" 18802"}, "18802", "Local Port Range Base =  18802", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.asked);
    inputs_->asked.clear();
    inputs_->answers = row.answers;
    // Read anew for each row, because the rows share one form and an accepted port stays in force
    // for the rows after it.
    const std::optional<QString> before = StoredSetting("PortBase");
    const QString captionBefore = Mnu().mnuOptionsPortBase.Caption();
    form_->mnuOptionsPortBase_Click();
    EXPECT_EQ(inputs_->asked.size(), row.asked);
    EXPECT_EQ(StoredSetting("PortBase"), row.stored ? row.stored : before);
    EXPECT_EQ(Mnu().mnuOptionsPortBase.Caption(), row.caption.isEmpty() ? captionBefore : row.caption);
  }
  // The list is cleared at the start of each row, so this looks at the first box of the last row.
  // The number kept in PortBase has lost the space that the stored text still has.
  EXPECT_EQ(inputs_->asked[0].title, "Wandorel Port Selector");
  EXPECT_EQ(Module1::PortBase, 18802);
}

TEST_F(OptionsTest, UnitClickLeavesOneUnitAndStoresTheList) {
  // A click enables the clicked unit and disables the others: A and C lose their "X" and B gains
  // one.
  form_->mnuOptionsMUArray_Click(2);
  EXPECT_EQ(StoredSetting("Mobile Units"), "-000000000001A~X000000000002B~-000000000003C~");

  // In demo mode the same click works on DemoMUList, and the stored list must keep the result of
  // the click before.
  Module1::DemoMode = true;
  form_->mnuOptionsMUArray_Click(1);
  EXPECT_EQ(Module1::DemoMUList, "X000000000001A~-000000000002B~-000000000003C~");
  EXPECT_EQ(StoredSetting("Mobile Units"), "-000000000001A~X000000000002B~-000000000003C~");
}

TEST_F(OptionsTest, ChoicesAreStoredWithTheirCaptions) {
  formMnu& mnu = Mnu();
  form_->mnuOptionsOnUpdateArray_Click(2);
  // The stored value is the item's caption with its "&" mnemonic, so changing a caption changes
  // what is written to the settings file.
  EXPECT_EQ(StoredSetting("OnUpdate"), "Auto &Center on Most Recent Point");
  EXPECT_EQ(mnu.mnuOptionsOnUpdates.Caption(), "On Update: Auto &Center on Most Recent Point");
  form_->mnuOptionsUOM_Array_Click(1);
  EXPECT_EQ(mnu.mnuOptionsUOM.Caption(), "Unit of Measure: Kilometers");
  // Called directly, the command lets the error out to its caller. An error raised by a click on
  // the menu item is turned into a message instead.
  EXPECT_THROW(form_->mnuOptionsUOM_Array_Click(2), RunError);

  // The change item's caption names the mode in force first and the one that the next click would
  // bring second, so it has to be rewritten on each switch.
  form_->mnuOptionsHotSpotsChange_Click();
  EXPECT_EQ(mnu.mnuOptionsHotSpotsChange.Caption(), "Change from \"Prohibited\" to \"Permitted\" List");
  EXPECT_EQ(StoredSetting("SSID_List_Mode"), "Prohibited");
  form_->mnuOptionsHotSpotsChange_Click();
  EXPECT_EQ(mnu.mnuOptionsHotSpots.Caption(), "Mobile Unit Permitted Hotspots List");
  EXPECT_EQ(mnu.mnuOptionsHotSpots.Tag(), "Permitted");
  EXPECT_EQ(StoredSetting("SSID_List_Mode"), "Permitted");

  form_->mnuAlertsStaleArray_Click(4);
  EXPECT_EQ(StoredSetting("Alert Stale Index"), "4");
  EXPECT_EQ(mnu.mnuAlertsStale.Caption(), "Data is Stale After: 1 Day");
  form_->mnuAlertsNOW_Click();
  EXPECT_EQ(StoredSetting("ReportNOW"), "True");
  form_->mnuAlertsNOW_Click();
  EXPECT_EQ(StoredSetting("ReportNOW"), "False");

  form_->mnuOptionsContactPointsArray_Click(1);
  EXPECT_TRUE(mnu.mnuOptionsContactPointsArray(1).Checked());
}

TEST_F(OptionsTest, EmailAnswers) {
  struct Row {
    QString answer;
    bool accepted;
  };
  // The accepted rows show that a dot is needed after the "@" but not directly behind it, and that
  // it may be the last character. Nothing before the "@", a dot only in front of it, a quote, or a
  // line break even at the very end is refused.
  const QList<Row> rows = {
      {"a@b.c", true},      {"fleet@example.", true}, {"@b.com", false},     {"a@.com", false},
      {"a@bcom", false},    {"a.b@com", false},       {"a\"b@c.com", false}, {"a@c.com\r\nBcc: x", false},
      {"a@c.com\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer.toStdString());
    inputs_->asked.clear();
    // The second entry cancels the repeated question of a refused address; an accepted one never
    // gets that far.
    inputs_->answers = {row.answer, std::nullopt};
    // Comparing the whole file shows that a refused address changes no key at all, not just the
    // ones read above.
    const QByteArray before = SettingsBytes();
    form_->mnuAlertsEmailMe_Click();
    if (row.accepted) {
      EXPECT_EQ(inputs_->asked.size(), 1);
      EXPECT_EQ(StoredSetting("Email Address"), row.answer);
      // The typed address is kept under its own key and also becomes the recipient in use, which a
      // text message choice would replace with a phone address.
      EXPECT_EQ(StoredSetting("Email/Text Address"), row.answer);
      EXPECT_EQ(StoredSetting("Alert Method"), "Email");
      EXPECT_EQ(Mnu().mnuAlertsSendTo.Caption(), "&Email Me At: " + row.answer);
    } else {
      EXPECT_EQ(inputs_->asked.size(), 2);  // asked again, then cancelled
      EXPECT_EQ(SettingsBytes(), before);
    }
  }
}

TEST_F(OptionsTest, PhoneAnswers) {
  // Ten characters that read as a number pass, which is why "21255501.0" is accepted. "212555010"
  // has only nine, and "212-555-01" has ten but is not a number.
  for (const auto& [answer, accepted] : QList<QPair<QString, bool>>{
           {"2125550100", true}, {"21255501.0", true}, {"212555010", false}, {"212-555-01", false}}) {
    SCOPED_TRACE(answer.toStdString());
    inputs_->asked.clear();
    inputs_->answers = {answer, std::nullopt};
    const QByteArray before = SettingsBytes();
    form_->mnuAlertsTextMePhone_Click();
    // The prompt shows the carrier's tag whole, with its "~"; the recipient built below uses only
    // the domain after it.
    EXPECT_EQ(inputs_->asked[0].prompt, "Enter your 10-digit Verizon~vtext.com mobile phone number below:");
    if (accepted) {
      EXPECT_EQ(StoredSetting("Email/Text Address"), answer + "@vtext.com");
      EXPECT_EQ(StoredSetting("Alert Method"), "Text Message");
      EXPECT_EQ(Mnu().mnuAlertsSendTo.Caption(), "&Text Me At: " + answer + "@vtext.com");
    } else {
      EXPECT_EQ(inputs_->asked.size(), 2);
      EXPECT_EQ(SettingsBytes(), before);
    }
  }
}

TEST_F(OptionsTest, CarrierChoices) {
  MenuItemArray& items = Mnu().mnuAlertsTextMeProviderArray;
  form_->mnuAlertsTextMeProviderArray_Click(8);
  EXPECT_TRUE(items(8).Checked());
  EXPECT_EQ(StoredSetting("Mobile Provider Index"), "8");
  // Choosing a carrier rebuilds the recipient at once from the phone number already held and the
  // new carrier's domain.
  EXPECT_EQ(StoredSetting("Email/Text Address"), "1235551212@tmomail.net");

  // The custom carrier, cancelled in either box: T-Mobile stays chosen, nothing is stored.
  for (const Answers& answers : QList<Answers>{{std::nullopt}, {QString("Acme"), std::nullopt}}) {
    inputs_->answers = answers;
    const QByteArray before = SettingsBytes();
    // Item 98 only opens the two boxes, name first and domain second. The carrier they define is
    // item 99, so 98 itself never keeps a mark.
    form_->mnuAlertsTextMeProviderArray_Click(98);
    EXPECT_TRUE(items(8).Checked());
    EXPECT_FALSE(items(98).Checked());
    EXPECT_EQ(SettingsBytes(), before);
  }

  // A "~" in the name, or a quote in the domain, is asked again.
  inputs_->asked.clear();
  // Two answers go to the name and two to the domain: each box repeats on its own, so the good
  // name is not asked for again when the domain is refused.
  inputs_->answers = {QString("Ac~me"), QString("Acme"), QString("sms\".acme"), QString("sms.acme.test")};
  form_->mnuAlertsTextMeProviderArray_Click(98);
  EXPECT_EQ(inputs_->asked.size(), 4);
  EXPECT_TRUE(items(99).Checked());
  EXPECT_TRUE(items(99).Visible());
  EXPECT_EQ(items(99).Caption(), "&Y     Acme (sms.acme.test)");
  EXPECT_EQ(StoredSetting("Mobile Provider Index"), "99");
  EXPECT_EQ(StoredSetting("Custom Mobile Provider Name"), "Acme");
  EXPECT_EQ(StoredSetting("Email/Text Address"), "1235551212@sms.acme.test");

  form_->mnuAlertsTextMeProviderArray_Click(1);  // the custom item stays
  EXPECT_TRUE(items(99).Visible());
  EXPECT_FALSE(items(99).Checked());
}

TEST_F(OptionsTest, AboutShowsTheTicksOfTheStartupUntilOk) {
  // Step numbers tick lines of the list, a number without a line is ignored, and 99 hides the
  // list.
  form_->PageStartupStep(3);
  form_->PageStartupStep(40);  // no such step
  form_->PageStartupStep(99);
  EXPECT_FALSE(Splash().isVisible());
  form_->PageStartupStep(5);  // a late step still ticks the hidden list
  form_->mnuHelpAbout_Click();
  ASSERT_EQ(modals_.size(), 1);
  EXPECT_TRUE(Splash().IsTicked(3));
  EXPECT_TRUE(Splash().IsTicked(5));
  EXPECT_FALSE(Splash().IsTicked(4));
  EXPECT_EQ(Splash().windowTitle(), "About wandorel");
  EXPECT_TRUE(Splash().lblVersion->text().startsWith("Version: "));
  // OK unloads the instance instead of hiding it, so the next About creates a new list and the
  // tick on step 3 is gone.
  Splash().cmdOK_Click();
  EXPECT_FALSE(formSplashInstance().IsLoaded());
  form_->mnuHelpAbout_Click();
  EXPECT_FALSE(Splash().IsTicked(3));
}

// Needs no fixture, as VersionText works only on its arguments. A version of two parts is filled
// up to three, midnight reads as 12 AM, and month, day and hour have no leading zero while minutes
// and seconds do.
TEST(SplashTest, VersionTextAndDate) {
  EXPECT_EQ(formSplash::VersionText("1.1.36", QDateTime(QDate(2026, 12, 14), QTime(21, 5, 9))),
            "Version: 1.1.36\r\n\r\nDate: 12/14/2026 9:05:09 PM");
  EXPECT_EQ(formSplash::VersionText("0.3", QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0))),
            "Version: 0.3.0\r\n\r\nDate: 1/2/2026 12:00:00 AM");
}

}  // namespace
