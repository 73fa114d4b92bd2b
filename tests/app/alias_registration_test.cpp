// Registering the database alias in the engine's configuration file.
#include "app/alias_registration.h"

#include <QtTest>
#include <filesystem>
#include <string>

#include "core/engine_config.h"
#include "support/test_support.h"

using znt::EngineConfig;
using znt::EnsureDatabaseAlias;
using znt::testing::Bytes1251;
using znt::testing::BytesOf;
using znt::testing::Cp;
using znt::testing::CpText;
using znt::testing::ReadFileBytes;
using znt::testing::TempDir;
using znt::testing::WriteFileBytes;

namespace {

// A second alias, used to show that registering one leaves its neighbour in the file.
constexpr char kOtherAlias[] =
    "[OTHER]\nTYPE=STANDARD\nPATH=/data/other/\nDEFAULT DRIVER=DBASE\n\n";

}  // namespace

// Qt Test runs Outcomes once for each row of Outcomes_data. Each run makes its own temporary
// directory, so no configuration carries over from one row to the next.
class AliasRegistrationTest : public QObject {
  Q_OBJECT

 private slots:
  // A row has to stream its values in the order of these columns and with exactly their types,
  // which is why the literals are wrapped in QByteArray.
  void Outcomes_data() {
    QTest::addColumn<QByteArray>("config_before");  // empty: no configuration file
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QByteArray>("alias");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<bool>("result");
    // Equal to result in each row below: a true return goes with a written file, a false one with
    // a file left alone.
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QByteArray>("path_after");  // of ZNT; empty: no such alias

    const QByteArray old_znt = "[ZNT]\nTYPE=STANDARD\nPATH=/old/place/\nDEFAULT DRIVER=PARADOX\n\n";
    QTest::newRow("empty alias name")
        << QByteArray() << true << QByteArray("   ") << QByteArray("/app/") << QByteArray("PARADOX")
        << false << false << QByteArray();
    QTest::newRow("blank folder") << QByteArray() << true << QByteArray("zNT") << QByteArray("  ")
                                  << QByteArray("PARADOX") << false << false << QByteArray();
    // Starts from an existing file, so the refusal is checked against its bytes; the two rows
    // above check that no file appears.
    QTest::newRow("blank driver") << QByteArray(kOtherAlias) << true << QByteArray("zNT")
                                  << QByteArray("/app/") << QByteArray(" ") << false << false
                                  << QByteArray();
    // The blanks around the folder are expected to be gone from the stored path.
    QTest::newRow("new alias, no file yet")
        << QByteArray() << true << QByteArray("zNT") << QByteArray("  /app/ ")
        << QByteArray("PARADOX") << true << true << QByteArray("/app/");
    // With replace false the alias is still added: the flag matters only when the name is already
    // there.
    QTest::newRow("new alias beside another")
        << QByteArray(kOtherAlias) << false << QByteArray("zNT") << QByteArray("/app/")
        << QByteArray("PARADOX") << true << true << QByteArray("/app/");
    QTest::newRow("existing, replace")
        << QByteArray(kOtherAlias) + old_znt << true << QByteArray("zNT") << QByteArray("/app/")
        << QByteArray("PARADOX") << true << true << QByteArray("/app/");
    QTest::newRow("existing, keep")
        << QByteArray(kOtherAlias) + old_znt << false << QByteArray("zNT") << QByteArray("/app/")
        << QByteArray("PARADOX") << false << false << QByteArray("/old/place/");
    // Here the blanks and the letter case are in the file's own section name, so matching has to
    // ignore both on either side.
    const QByteArray padded =
        "[  znt  ]\nTYPE=STANDARD\nPATH=/old/place/\nDEFAULT DRIVER=PARADOX\n";
    QTest::newRow("lower case, blank padded, replace")
        << padded << true << QByteArray("zNT") << QByteArray("/app/") << QByteArray("PARADOX")
        << true << true << QByteArray("/app/");
    QTest::newRow("lower case, blank padded, keep")
        << padded << false << QByteArray(" ZNT ") << QByteArray("/app/") << QByteArray("PARADOX")
        << false << false << QByteArray("/old/place/");
    // A file edited by hand: the alias twice, or a byte-order mark before the first line.
    QTest::newRow("alias given twice, replace")
        << old_znt + "[znt]\nPATH=/older/\n"
        << true << QByteArray("zNT") << QByteArray("/app/") << QByteArray("PARADOX") << true << true
        << QByteArray("/app/");
    // The three mark bytes stand before the "[", so the first section is found only if they are
    // skipped.
    QTest::newRow("byte-order mark, replace")
        << "\xEF\xBB\xBF" + old_znt << true << QByteArray("zNT") << QByteArray("/app/")
        << QByteArray("PARADOX") << true << true << QByteArray("/app/");
    // Cyrillic letters compare without regard to case too.
    const QByteArray cyrillic = QByteArray::fromStdString(
        Cp("[база]\nTYPE=STANDARD\nPATH=/old/\nDEFAULT DRIVER=PARADOX\n"));
    // The path column is empty because it describes ZNT, which this file lacks. What counts is the
    // false return and the unchanged bytes: a missed match would have added a second alias.
    QTest::newRow("cyrillic name, keep")
        << cyrillic << false << QByteArray::fromStdString(Cp("БАЗА")) << QByteArray("/app/")
        << QByteArray("PARADOX") << false << false << QByteArray();
  }

  void Outcomes() {
    QFETCH(QByteArray, config_before);
    QFETCH(bool, replace);
    QFETCH(QByteArray, alias);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, driver);
    QFETCH(bool, result);
    QFETCH(bool, changed);
    QFETCH(QByteArray, path_after);
    TempDir dir;
    const auto config = dir.Path() / "engine.cfg";
    // Without this write the path names a file that does not exist, which is the first-run case.
    if (!config_before.isEmpty()) WriteFileBytes(config, config_before.toStdString());

    QCOMPARE(EnsureDatabaseAlias(replace, alias.toStdString(), folder.toStdString(),
                                 driver.toStdString(), config),
             result);

    if (!changed) {
      if (config_before.isEmpty()) {
        QVERIFY(!std::filesystem::exists(config));
      } else {
        // Byte for byte, so even rewriting the same aliases in another layout would fail.
        QCOMPARE(QByteArray::fromStdString(ReadFileBytes(config)), config_before);
      }
    }
    // Rows that leave no file behind come here too, so Load has to accept a missing file and Find
    // has to return null for it.
    const EngineConfig after = EngineConfig::Load(config);
    const znt::AliasEntry* znt = after.Find("ZNT");
    // QCOMPARE leaves the function when it fails. Each changed row expects a path, so a null entry
    // stops here and is not dereferenced below.
    QCOMPARE(znt ? QByteArray::fromStdString(znt->path) : QByteArray(), path_after);
    if (changed) {
      // The name was passed as "zNT" but is stored in upper case.
      QCOMPARE(QByteArray::fromStdString(znt->name), QByteArray("ZNT"));
      QCOMPARE(QByteArray::fromStdString(znt->type), QByteArray("STANDARD"));
      QCOMPARE(QByteArray::fromStdString(znt->default_driver), driver.trimmed());
      // An alias of another name stays as it was.
      if (config_before.contains("[OTHER]")) QVERIFY(after.Find("OTHER") != nullptr);
      // Also catches leftovers: the row with two ZNT sections has to end with one entry.
      QCOMPARE(static_cast<int>(after.Aliases().size()), config_before.contains("[OTHER]") ? 2 : 1);
    }
  }

  // The second call must find what the first one wrote and replace it: one alias, with the later
  // path.
  void TwoRegistrationsInARowBothAdd() {
    TempDir dir;
    const auto config = dir.Path() / "engine.cfg";
    QVERIFY(EnsureDatabaseAlias(true, "zNT", "/first/", "PARADOX", config));
    QVERIFY(EnsureDatabaseAlias(true, "zNT", "/second/", "PARADOX", config));
    const EngineConfig after = EngineConfig::Load(config);
    QCOMPARE(static_cast<int>(after.Aliases().size()), 1);
    QCOMPARE(QByteArray::fromStdString(after.Find("ZNT")->path), QByteArray("/second/"));
  }

  void UnreadableConfigurationIsAnError() {
    TempDir dir;
    // A directory under the file's name exists but cannot be read as a file. Unlike a missing
    // file, which counts as an empty configuration, this has to throw.
    std::filesystem::create_directory(dir.Path() / "engine.cfg");
    QVERIFY_THROWS_EXCEPTION(std::exception, EnsureDatabaseAlias(true, "zNT", "/app/", "PARADOX",
                                                                 dir.Path() / "engine.cfg"));
  }
};

// Creates a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(AliasRegistrationTest)
#include "alias_registration_test.moc"
