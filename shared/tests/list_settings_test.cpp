/*
 * Checks the stored text forms of unit lists, network names and secured network entries, mostly by
 * parsing, formatting and parsing again. Unit entries end at a tilde, while names and secured
 * entries carry their length in front, so one wrong length shifts whatever follows. Secured
 * entries are written with a sealed key that opens only under the key file it was sealed with, so
 * those tests run on the temporary-folder fixture.
 */
#include "list_settings.h"

#include "run_error.h"
#include "temp_app_data.h"

namespace {

TEST(MobileUnits, EntriesEndAtTildeAndStopAtAnEmptyEntry) {
  // An entry is one flag character, twelve characters of id, then the description. "Zshort" has
  // fewer than twelve left, so the id takes what there is. The double tilde forms an empty entry,
  // which ends the list before the unit behind it.
  const auto units = ParseMobileUnits("X0123456789ABTruck 1~-00000000000F~Zshort~~X111111111111after~tail");
  ASSERT_EQ(units.size(), 3);
  EXPECT_TRUE(units[0].Enabled());
  EXPECT_EQ(units[0].unitId, "0123456789AB");
  EXPECT_EQ(units[0].description, "Truck 1");
  EXPECT_FALSE(units[1].Enabled());
  EXPECT_EQ(units[1].description, "");
  EXPECT_FALSE(units[2].Enabled());  // any flag but "X" is disabled
  EXPECT_EQ(units[2].unitId, "short");

  EXPECT_TRUE(ParseMobileUnits("~X0123456789ABa~").isEmpty());
  EXPECT_TRUE(ParseMobileUnits("X0123456789AB no end").isEmpty());
  // A "~" inside a description splits the entry; the part after it starts a new entry.
  const auto split = ParseMobileUnits("X0123456789ABa~b~");
  ASSERT_EQ(split.size(), 2);
  EXPECT_EQ(split[1].flag, QChar('b'));
}

TEST(MobileUnits, AtMost9999AndRoundTrip) {
  QString many;
  for (int i = 0; i < 10000; ++i) many += "X" + QString::number(i).rightJustified(12, '0') + "~";
  const auto units = ParseMobileUnits(many);
  EXPECT_EQ(units.size(), 9999);
  EXPECT_EQ(units.last().unitId, "000000009998");
  // Without a description an entry takes 1 + 12 + 1 = 14 characters, so 9999 entries are the first
  // 9999 * 14. Ids start at 0, which makes the last one 9998.
  EXPECT_EQ(FormatMobileUnits(units), many.left(9999 * 14));
}

TEST(SSIDs, LengthPrefixedNames) {
  EXPECT_EQ(ParseSSIDs("07default08wireless07linksys07netgear"),
            (QStringList{"default", "wireless", "linksys", "netgear"}));
  EXPECT_EQ(ParseSSIDs("00"), QStringList{""});
  EXPECT_EQ(ParseSSIDs("03ab"), QStringList{"ab"});  // takes what is left
  // Names need no escaping, since the two-digit length alone marks where each ends; a comma or an
  // empty name is therefore harmless.
  EXPECT_EQ(FormatSSIDs({"default", "", "a,b"}), "07default0003a,b");
  EXPECT_THROW(ParseSSIDs("xxabc"), RunError);
  EXPECT_THROW(ParseSSIDs("-1abc"), RunError);
  // A length of 100 needs three digits and cannot be written in this form.
  EXPECT_THROW(FormatSSIDs({QString(100, 'n')}), RunError);
}

class SecureSSIDs : public TempAppData {};

TEST_F(SecureSSIDs, ClearTwoDigitFormIsReadAndWrittenBackProtected) {
  // The second length covers protocol, tilde and key together: "WPA2~0123456789" is 4 + 1 + 10 =
  // 15 characters.
  const QString old =
      "08HomeWifi15WPA2~0123456789"
      "04Cafe08WEP~abcd";
  auto entries = ParseSecureSSIDs(old);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].name, "HomeWifi");
  EXPECT_EQ(entries[0].protocol, "WPA2");
  EXPECT_EQ(entries[0].key, "0123456789");
  EXPECT_EQ(entries[1].key, "abcd");

  const QString stored = FormatSecureSSIDs(entries);
  EXPECT_FALSE(stored.contains("0123456789"));
  // The "#" after the name marks the protected form, whose second length has four digits instead
  // of two.
  EXPECT_TRUE(stored.startsWith("08HomeWifi#"));
  EXPECT_TRUE(stored.contains("WPA2~"));
  EXPECT_FALSE(stored.contains('"'));
  const auto back = ParseSecureSSIDs(stored);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].key, "0123456789");
  EXPECT_EQ(back[1].protocol, "WEP");
  EXPECT_EQ(back[1].key, "abcd");
}

TEST_F(SecureSSIDs, LongKeysFitAndForeignKeysSurviveASave) {
  const QString longKey(64, 'k');
  const QString stored = FormatSecureSSIDs({SecureSSID{QString(32, 'n'), "WPA2-E", longKey, true, {}}});
  // The entry appended behind the sealed one must not run into its key.
  EXPECT_EQ(ParseSecureSSIDs(stored + "02ab#0007WEP~xyz").first().key, longKey);

  // Sealed under another machine's key: kept as it is, not lost and not shown.
  qputenv("WANDOREL_KEY_FILE", Path("other.key").toLocal8Bit());
  const auto foreign = ParseSecureSSIDs(stored);
  ASSERT_EQ(foreign.size(), 1);
  EXPECT_FALSE(foreign[0].keyReadable);
  EXPECT_TRUE(foreign[0].key.isEmpty());
  // The key could not be opened, so saving has to write back the sealed text as it was read;
  // sealing the empty key instead would lose it.
  EXPECT_EQ(FormatSecureSSIDs(foreign), stored);
}

TEST_F(SecureSSIDs, BrokenLengthsAreFailures) {
  EXPECT_THROW(ParseSecureSSIDs("04Home"), RunError);  // ends before its second length
  EXPECT_THROW(ParseSecureSSIDs("04HomeXYWEP~a"), RunError);
  EXPECT_THROW(ParseSecureSSIDs("04Home#-001WEP~a"), RunError);
  // A length beyond the end is tolerated, 99 against the five characters left, whereas a missing,
  // non-numeric or negative length throws.
  EXPECT_EQ(ParseSecureSSIDs("04Home99WEP~a").first().key, "a");  // takes what is left
}

}  // namespace
