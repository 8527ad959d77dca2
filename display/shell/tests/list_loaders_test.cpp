/*
 * Checks how the form's loaders turn stored list settings into menu items. Each test stores raw
 * text, runs one loader and compares the captions, ticks, tags or visibility in the resulting menu
 * array. The loaders run repeatedly on the same form, so a call also has to clear what the one
 * before left.
 */
#include "display_fixture.h"
#include "list_settings.h"

namespace {

class ListLoadersTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    form_ = &MakeMainForm();
  }
  void Store(const QString& key, const QString& value) { Library::SaveStartup(key, value); }
  QStringList Captions(MenuItemArray& items) {
    QStringList captions;
    // Entries start at index 1; element 0 stays in the array even when the list is empty, so it is
    // left out here.
    for (auto& [index, item] : items.Items())
      if (index > 0) captions.append(item->Caption());
    return captions;
  }
  formMain* form_ = nullptr;
};

TEST_F(ListLoadersTest, MobileUnits) {
  MenuItemArray& units = Mnu().mnuOptionsMUArray;
  Store("Mobile Units", "X000000000001Delivery Route~-000000000005To Philly Airport~");
  form_->LoadMobileUnits();
  EXPECT_EQ(Captions(units), (QStringList{"000000000001 - Delivery Route", "000000000005 - To Philly Airport"}));
  EXPECT_TRUE(units(1).Checked());
  EXPECT_FALSE(units(2).Checked());
  EXPECT_EQ(units(2).Tag(), "-000000000005To Philly Airport");
  EXPECT_FALSE(units(0).Visible());

  // Only a capital X ticks a unit. The second unit of the earlier list must go too, so the upper
  // bound falls from 2 to 1.
  Store("Mobile Units", "x000000000001Lower~");
  form_->LoadMobileUnits();
  EXPECT_EQ(units.UBound(), 1);
  EXPECT_FALSE(units(1).Checked());

  // An empty first entry ends the list: the unit after it is not loaded and just element 0
  // remains.
  Store("Mobile Units", "~X000000000001A~");
  form_->LoadMobileUnits();
  EXPECT_EQ(units.Count(), 1);
  EXPECT_FALSE(units(0).Visible());  // never shown again by the loader

  QString many;
  // 10000 entries are stored, one more than the loader takes.
  for (int i = 1; i <= 10000; ++i) many += QString("X%1U~").arg(i, 12, 10, QChar('0'));
  Store("Mobile Units", many);
  form_->LoadMobileUnits();
  EXPECT_EQ(units.UBound(), 9999);

  // Demo mode reads DemoMUList and ignores the long list still in the settings.
  Module1::DemoMode = true;
  Module1::DemoMUList = "X000000000007Demo~";
  form_->LoadMobileUnits();
  EXPECT_EQ(Captions(units), QStringList{"000000000007 - Demo"});
}

TEST_F(ListLoadersTest, HotSpots) {
  formMnu& mnu = Mnu();
  form_->LoadSSIDs();  // the default list
  EXPECT_EQ(Captions(mnu.mnuOptionsHotSpotsArray), (QStringList{"default", "wireless", "linksys", "netgear"}));
  EXPECT_TRUE(mnu.mnuOptionsMUSeparator2.Visible());

  // An entry is a two-digit length and that many characters, so 00 is one entry with an empty
  // name, not an empty list.
  Store("SSIDs", "00");
  form_->LoadSSIDs();
  EXPECT_EQ(Captions(mnu.mnuOptionsHotSpotsArray), QStringList{""});
  EXPECT_EQ(mnu.mnuOptionsHotSpotsEdit.Caption(), "Edit List");

  // A stored empty text means no entries, whereas a setting that was never stored gives the
  // default list.
  Store("SSIDs", "");
  form_->LoadSSIDs();
  EXPECT_TRUE(Captions(mnu.mnuOptionsHotSpotsArray).isEmpty());
  EXPECT_FALSE(mnu.mnuOptionsMUSeparator2.Visible());
  EXPECT_EQ(mnu.mnuOptionsHotSpotsEdit.Caption(), "Edit List (currently empty)");

  Store("SSIDs", "05short99rest");  // a length beyond the text takes what is left
  form_->LoadSSIDs();
  EXPECT_EQ(Captions(mnu.mnuOptionsHotSpotsArray), (QStringList{"short", "rest"}));
  Store("SSIDs", "-1x");
  EXPECT_THROW(form_->LoadSSIDs(), RunError);
}

TEST_F(ListLoadersTest, SecureHotSpotsKeepKeysTheyCannotOpen) {
  formMnu& mnu = Mnu();
  form_->LoadSecureSSIDs();
  EXPECT_FALSE(mnu.mnuOptionsMUSeparator1.Visible());
  EXPECT_EQ(mnu.mnuOptionsSecureHotSpotsEdit.Caption(), "Edit List (currently empty)");

  SecureSSID entry;
  entry.name = "Office-8";
  entry.protocol = "WPA2";
  entry.key = "0123456789";
  // Sealed under the key file in force now; this exact text is compared again after the key file
  // changes.
  const QString stored = FormatSecureSSIDs({entry});
  Store("SecureSSIDs", stored);
  form_->LoadSecureSSIDs();
  ASSERT_EQ(mnu.mnuOptionsSecureHotSpotsArray.UBound(), 1);
  EXPECT_EQ(mnu.mnuOptionsSecureHotSpotsArray(1).Caption(), "Office-8");
  EXPECT_EQ(mnu.mnuOptionsSecureHotSpotsArray(1).Tag(), "WPA2~0123456789");
  EXPECT_EQ(mnu.mnuOptionsSecureHotSpotsEdit.Caption(), "Edit List");

  // Sealed under another machine's key file: loaded, and written back as it was.
  qputenv("WANDOREL_KEY_FILE", Path("config/other.key").toLocal8Bit());
  form_->LoadSecureSSIDs();
  EXPECT_EQ(mnu.mnuOptionsSecureHotSpotsArray(1).Caption(), "Office-8");
  // The tag must not show the key, yet the entry has to keep its sealed text, or saving the list
  // would lose a key that the first key file can still open.
  EXPECT_FALSE(mnu.mnuOptionsSecureHotSpotsArray(1).Tag().contains("0123456789"));
  EXPECT_EQ(FormatSecureSSIDs(mnu.SecureSSIDEntries.values()), stored);
}

}  // namespace
