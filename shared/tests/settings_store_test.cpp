/*
 * Exercises a store that keeps settings as quoted key and value lines in one text file, in two
 * variants: for bad text or an unreadable file Display throws RunError, while Server answers with
 * an empty string. The tests write raw bytes, call the store and compare the file byte for byte,
 * so line order, line ends and encoding are all pinned. Several stores on the same file act as
 * separate programs, since each answers from its own map in memory. The last tests go through the
 * process-wide store, which they initialise first.
 */
#include "settings_store.h"

#include <QDir>
#include <atomic>
#include <thread>

#include "hash_settings.h"
#include "run_error.h"
#include "temp_app_data.h"

namespace {

const QString kApp = "wandorel browser";
const QString kSec = "Startup";

// Builds the exact bytes of one line: Line("A", "1") gives "wandorel browser~Startup~A","1" and CR
// LF. The prefix repeats kApp and kSec, so the three have to change together. Nothing is
// converted, so a Latin-1 byte such as \xE9 goes in as it is.
QByteArray Line(const char* key, const char* value) {
  return QByteArray("\"wandorel browser~Startup~") + key + "\",\"" + value + "\"\r\n";
}

class SettingsStoreTest : public TempAppData {
 protected:
  QString File() const { return Path("wandorel/Registry.txt"); }
  // Returns a new object each time, so a read through a second store shows what reached the file,
  // not what the first one remembers.
  std::unique_ptr<SettingsStore> Store(SettingsStore::Variant v = SettingsStore::Variant::Display) const {
    return std::make_unique<SettingsStore>(v, File());
  }
};

TEST_F(SettingsStoreTest, NoFileReadsDefaultsAndFirstSaveWritesThemInReadOrder) {
  auto store = Store();
  EXPECT_EQ(store->GetSettingX(kApp, kSec, "X", "dx"), "dx");
  EXPECT_EQ(store->GetSettingX(kApp, kSec, "X", "other"), "dx");  // remembered in memory
  EXPECT_FALSE(QFile::exists(File()));
  // Saving Y also writes X, which was only read: its default was remembered and goes out with the
  // first save. X comes first because it was asked for first.
  EXPECT_EQ(store->SaveSettingX(kApp, kSec, "Y", "vy", false), "");
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"), Line("X", "dx") + Line("Y", "vy"));
  // Nothing but the file is left in the folder (no temporary or lock file).
  EXPECT_EQ(QDir(Path("wandorel")).entryList(QDir::Files | QDir::Hidden), QStringList{"Registry.txt"});
}

TEST_F(SettingsStoreTest, SavingKeepsLinePlacesAndReadsBackCommasEmptiesAndCase) {
  WriteBytes("wandorel/Registry.txt", Line("A", "1") + Line("B", "2"));
  auto store = Store();
  // A changed value stays on its old line and new keys go to the end. The next two keys differ
  // only in the case of one letter and must stay separate.
  store->SaveSettingX(kApp, kSec, "A", "one, two", false);
  store->SaveSettingX(kApp, kSec, "Unit of Measure", "", false);
  store->SaveSettingX(kApp, kSec, "Unit Of Measure", "km", false);
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"),
            Line("A", "one, two") + Line("B", "2") + Line("Unit of Measure", "") + Line("Unit Of Measure", "km"));
  // A new store has to parse the file, which proves that the comma survives. The stored empty
  // value must come back as empty and not be replaced by the default "x".
  auto again = Store();
  EXPECT_EQ(again->GetSettingX(kApp, kSec, "A", "x"), "one, two");
  EXPECT_EQ(again->GetSettingX(kApp, kSec, "Unit of Measure", "x"), "");
  EXPECT_EQ(again->GetSettingX(kApp, kSec, "Unit Of Measure", "x"), "km");
}

TEST_F(SettingsStoreTest, ReadsLfOnlyLinesAndWritesCrLfInLatin1) {
  // The last line has no line end at all, and it must still be read.
  WriteBytes("wandorel/Registry.txt",
             "\"wandorel browser~Startup~A\",\"caf\xE9\"\n\"wandorel browser~Startup~B\",\"2\"");
  auto store = Store();
  EXPECT_EQ(store->GetSettingX(kApp, kSec, "A", ""), QString::fromUtf8("café"));
  // A save rewrites the whole file, so the two old lines get CR LF as well. In Latin-1 the new
  // value is the single byte FC, where UTF-8 would take two.
  store->SaveSettingX(kApp, kSec, "C", QString::fromUtf8("ü"), false);
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"), Line("A", "caf\xE9") + Line("B", "2") + Line("C", "\xFC"));
}

TEST_F(SettingsStoreTest, RefusesTextThatWouldCorruptTheFile) {
  WriteBytes("wandorel/Registry.txt", Line("A", "1"));
  // The second pass starts from the file the first one left, with Z already in it. Saving the same
  // Z again changes nothing, so one expected text serves both variants.
  for (auto variant : {SettingsStore::Variant::Display, SettingsStore::Variant::Server}) {
    auto store = Store(variant);
    for (const QString bad : {"say \"hi\"", "two\r\nlines", "lf\nonly"}) {
      if (variant == SettingsStore::Variant::Display) {
        // Caught by hand because the error number is checked too, which EXPECT_THROW cannot do.
        try {
          store->SaveSettingX(kApp, kSec, "A", bad, false);
          ADD_FAILURE() << "saved " << bad.toStdString();
        } catch (const RunError& e) {
          EXPECT_EQ(e.Number(), 5);
        }
        // A default or a key is refused on reading as well, since a default that is read is
        // remembered and would be written by a later save.
        EXPECT_THROW(store->GetSettingX(kApp, kSec, "New", bad), RunError);
        EXPECT_THROW(store->GetSettingX(kApp, kSec, bad, "x"), RunError);
      } else {
        // The Server variant returns an empty string for a successful save too, so only the value
        // and the file tell that this one was refused.
        EXPECT_EQ(store->SaveSettingX(kApp, kSec, "A", bad, false), "");
        EXPECT_EQ(store->GetSettingX(kApp, kSec, "New", bad), "");
      }
      EXPECT_EQ(store->GetSettingX(kApp, kSec, "A", "x"), "1");
    }
    // A good save writes what the store has pending, so a refused text still held in memory would
    // show up in the file here.
    store->SaveSettingX(kApp, kSec, "Z", "ok", false);
    EXPECT_EQ(ReadBytes("wandorel/Registry.txt"), Line("A", "1") + Line("Z", "ok"));
  }
}

TEST_F(SettingsStoreTest, DuplicateKeyFailsTheLoadAndLeavesTheFile) {
  const QByteArray twice = Line("A", "1") + Line("A", "2");
  WriteBytes("wandorel/Registry.txt", twice);

  auto display = Store();
  EXPECT_THROW(display->GetSettingX(kApp, kSec, "A", "d"), RunError);
  // A failed load does not count as loaded, which lets the same object try again further down.
  EXPECT_FALSE(display->SettingsLoaded());

  auto server = Store(SettingsStore::Variant::Server);
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "A", "d"), "");
  // Even a key that is not in the file gets an empty string and not its default, because the load
  // as a whole failed.
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "Other", "d"), "");
  // The result looks like success, but the file must stay untouched: writing it from a map with
  // one value per key would drop one of the two lines.
  EXPECT_EQ(server->SaveSettingX(kApp, kSec, "Server Sound", "1", false), "");
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"), twice);

  // Once the file is mended, the next call loads it.
  WriteBytes("wandorel/Registry.txt", Line("A", "1"));
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "A", "d"), "1");
  EXPECT_EQ(display->GetSettingX(kApp, kSec, "A", "d"), "1");
}

TEST_F(SettingsStoreTest, UnreadableLineIsAFailure) {
  WriteBytes("wandorel/Registry.txt", Line("A", "1") + "\"wandorel browser~Startup~B\",\"half");
  // The line of A is well formed, yet asking for it fails: one line without its closing quote
  // makes the whole file unreadable.
  EXPECT_THROW(Store()->GetSettingX(kApp, kSec, "A", "d"), RunError);
  EXPECT_EQ(Store(SettingsStore::Variant::Server)->GetSettingX(kApp, kSec, "A", "d"), "");
}

TEST_F(SettingsStoreTest, DisplayMakesTheFolderServerDoesNot) {
  auto server = Store(SettingsStore::Variant::Server);
  // A missing folder is no failure for Server: reads give the default, and the save returns an
  // empty string without creating anything.
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "A", "d"), "d");
  EXPECT_EQ(server->SaveSettingX(kApp, kSec, "A", "v", false), "");
  EXPECT_FALSE(QFile::exists(Path("wandorel")));

  auto display = Store();
  display->SaveSettingX(kApp, kSec, "A", "v", false);
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"), Line("A", "v"));
  EXPECT_TRUE(messages_->shown.isEmpty());
}

TEST_F(SettingsStoreTest, SaveKeepsKeysAnotherProgramSavedMeanwhile) {
  WriteBytes("wandorel/Registry.txt", Line("Shared", "old") + Line("Mine", "m0"));
  auto server = Store(SettingsStore::Variant::Server);
  // This read loads the server's map before the other store saves, so from here on its copy of
  // Shared is out of date.
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "Shared", "d"), "old");
  // This default is only remembered for now; the server's next save has to add it to the file.
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "Server Default", "sd"), "sd");

  auto display = Store();
  display->SaveSettingX(kApp, kSec, "Shared", "new", false);
  display->SaveSettingX(kApp, kSec, "Display Only", "d1", false);

  // The save puts only the server's own changes on top of what the file holds now. Shared stays
  // "new", Mine becomes "m1", Display Only is kept, and the remembered default goes last.
  server->SaveSettingX(kApp, kSec, "Mine", "m1", false);
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"),
            Line("Shared", "new") + Line("Mine", "m1") + Line("Display Only", "d1") + Line("Server Default", "sd"));
  // The server still answers from the map it loaded.
  EXPECT_EQ(server->GetSettingX(kApp, kSec, "Shared", "d"), "old");

  // A later save of another key does not put the server's own earlier save back over a newer one.
  display->SaveSettingX(kApp, kSec, "Mine", "from display", false);
  server->SaveSettingX(kApp, kSec, "Server Sound", "1", false);
  auto fresh = Store();
  EXPECT_EQ(fresh->GetSettingX(kApp, kSec, "Mine", "d"), "from display");
  EXPECT_EQ(fresh->GetSettingX(kApp, kSec, "Server Sound", "d"), "1");
}

TEST_F(SettingsStoreTest, ConcurrentSaversLoseNoKeyAndReadersNeverSeeAHalfFile) {
  // Each thread gets its own store on the same file, so a key would be lost if one store rewrote
  // the file without the other's latest lines.
  auto a = Store(), b = Store();
  auto saveMany = [](SettingsStore* store, const QString& prefix) {
    for (int i = 0; i < 40; ++i) store->SaveSettingX(kApp, kSec, prefix + QString::number(i), "v", false);
  };
  std::atomic<bool> done = false;
  // Plain integers are enough: only the reader thread touches them until it has been joined.
  int readFailures = 0, shrinks = 0;
  std::thread reader([&] {
    qsizetype seen = 0;
    while (!done) {
      QFile f(File());
      // Before the first save there is no file to open, so a failed open is not counted.
      if (!f.open(QIODevice::ReadOnly)) continue;
      try {
        // A file cut inside a line makes Parse throw; one cut between two lines parses but has
        // fewer keys than before, which the size comparison catches.
        const qsizetype size = SettingsMap::Parse(f.readAll()).Size();
        if (size < seen) ++shrinks;
        seen = size;
      } catch (const RunError&) {
        ++readFailures;
      }
    }
  });
  std::thread ta(saveMany, a.get(), "a"), tb(saveMany, b.get(), "b");
  ta.join();
  tb.join();
  // Set only after both writers have ended, so that the reader keeps running through all 80 saves.
  done = true;
  reader.join();
  EXPECT_EQ(readFailures, 0);
  EXPECT_EQ(shrinks, 0);
  auto fresh = Store();
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(fresh->GetSettingX(kApp, kSec, "a" + QString::number(i), "lost"), "v");
    EXPECT_EQ(fresh->GetSettingX(kApp, kSec, "b" + QString::number(i), "lost"), "v");
  }
}

TEST_F(SettingsStoreTest, ProcessWideStoreAndStartupShorthands) {
  Library::InitSettings(SettingsStore::Variant::Display);
  // No path was passed in: the store finds the fixture's temporary folder by itself.
  EXPECT_EQ(Library::SettingsFilePath(), File());
  EXPECT_EQ(Library::GetStartup("Relay Port", "2435"), "2435");
  Library::SaveStartup("PortBase", "18801");
  EXPECT_EQ(ReadBytes("wandorel/Registry.txt"), Line("Relay Port", "2435") + Line("PortBase", "18801"));
  EXPECT_EQ(Library::GetSettingX(kApp, kSec, "PortBase", "x"), "18801");
  EXPECT_EQ(QString(kNoRecipientAddress), "alerts@example.invalid");
}

TEST_F(SettingsStoreTest, HashKeysFromSettings) {
  Library::InitSettings(SettingsStore::Variant::Server);
  // There is no file yet, so both keys come from the built-in defaults.
  Hash::HashKeys keys = Hash::KeysFromSettings();
  EXPECT_EQ(keys.seed, 0x6D2B79F5u);
  EXPECT_EQ(keys.mask, 0x9E3779B9u);

  // Eight hex digits are taken, in lower case too. "12345" is not accepted as a mask, so the mask
  // alone falls back to its default.
  WriteBytes("wandorel/Registry.txt", Line("Hash Seed", "0000abcd") + Line("Hash Mask", "12345"));
  // A second initialisation gives a store that has not loaded yet, so the new file is read.
  Library::InitSettings(SettingsStore::Variant::Server);
  keys = Hash::KeysFromSettings();
  EXPECT_EQ(keys.seed, 0x0000ABCDu);
  EXPECT_EQ(keys.mask, 0x9E3779B9u);
}

}  // namespace
