// The settings reader: what counts as an integer of zNT.ini, and that the file is only read.
#include "app/ini_reader.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QtTest>
#include <filesystem>
#include <string>

#include "support/test_support.h"

using znt::ReadIniInteger;
using znt::testing::ReadFileBytes;
using znt::testing::TempDir;
using znt::testing::WriteFileBytes;

// Drives ReadIniInteger through small settings files written to a fresh temporary folder, and
// checks which texts give a number and which fall back to the caller's default. The _data slots
// fill a table, and Qt Test runs the slot of the same name once per row. Width and Height are read
// with different defaults, so a result also shows which of the two lookups failed. The other slots
// replace the regular file with nothing, with another kind of file, or with one longer than the
// read limit.
class IniReaderTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadsValues_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The default for both keys is -7 and -8, which no case below holds.
    QTest::newRow("hex and decimal")
        << QByteArray("[GRAPH]\r\nWidth=0x258\r\nHeight=400\r\n") << 600 << 400;
    QTest::newRow("not a number") << QByteArray("[GRAPH]\nWidth=abc\nHeight=400\n") << -7 << 400;
    // Hex digits fill a 32-bit pattern that is then taken as signed, so 0xFFFFFFFF becomes -1. The
    // prefix and the digits may be in either case: 0XfF is 255.
    QTest::newRow("eight F digits are -1")
        << QByteArray("[GRAPH]\nWidth=0xFFFFFFFF\nHeight=0XfF\n") << -1 << 255;
    // The dollar sign works like 0x: $258 is 2*256 + 5*16 + 8 = 600, and $FFFFFFFE wraps to -2.
    QTest::newRow("dollar prefix")
        << QByteArray("[GRAPH]\nWidth=$258\nHeight=$FFFFFFFE\n") << 600 << -2;
    QTest::newRow("blanks around names and values")
        << QByteArray("  [ GRAPH ]  \n  Width  =   640  \n\tHeight\t=\t-50\t\n") << 640 << -50;
    QTest::newRow("names without regard to case")
        << QByteArray("[graph]\nWIDTH=300\nheight=+200\n") << 300 << 200;
    // The smallest int is spelled as a difference because 2147483648 does not fit an int, and the
    // value must have the column's type, int.
    QTest::newRow("zero and negative")
        << QByteArray("[GRAPH]\nWidth=0\nHeight=-2147483648\n") << 0 << -2147483647 - 1;
    // Each value is one past its range: decimal stops at 2147483647, hex at 0xFFFFFFFF. Neither is
    // clamped or wrapped; the default is returned.
    QTest::newRow("out of the 32-bit range")
        << QByteArray("[GRAPH]\nWidth=2147483648\nHeight=0x100000000\n") << -7 << -8;
    // A leading zero does not mean octal, so 010 is 10 and not 8. Ten hex digits are accepted
    // because the value, not the digit count, must fit.
    QTest::newRow("leading zeros")
        << QByteArray("[GRAPH]\nWidth=010\nHeight=0x0000000258\n") << 10 << 600;
    // A number followed by other text is refused whole, not cut to 1 or 12.
    QTest::newRow("not whole") << QByteArray("[GRAPH]\nWidth=1.5\nHeight=12px\n") << -7 << -8;
    QTest::newRow("empty and bare prefixes")
        << QByteArray("[GRAPH]\nWidth=\nHeight=0x\n") << -7 << -8;
    QTest::newRow("sign before hex, lone sign")
        << QByteArray("[GRAPH]\nWidth=-0x10\nHeight=-\n") << -7 << -8;
    QTest::newRow("blank inside") << QByteArray("[GRAPH]\nWidth=6 00\nHeight=$ 1\n") << -7 << -8;
    QTest::newRow("key in another section")
        << QByteArray("[OTHER]\nWidth=1\nHeight=2\n[GRAPH]\nHeight=3\n") << -7 << 3;
    // Height=3 has no line break after it, so this row also covers a last line that ends with the
    // file.
    QTest::newRow("first key of a name counts")
        << QByteArray("[GRAPH]\nWidth=1\nWidth=2\nHeight=3") << 1 << 3;
    QTest::newRow("only the first section of a name")
        << QByteArray("[GRAPH]\nWidth=1\n[GRAPH]\nHeight=3\n") << 1 << -8;
    QTest::newRow("no section") << QByteArray("Width=1\nHeight=2\n") << -7 << -8;
    // Without skipping the three mark bytes the header would not be recognised, and Width would
    // give -7.
    QTest::newRow("utf-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[GRAPH]\nWidth=5\n") << 5 << -8;
    QTest::newRow("comment is no key") << QByteArray("[GRAPH]\n;Width=5\nHeight=6\n") << -7 << 6;
    QTest::newRow("empty file") << QByteArray() << -7 << -8;
  }

  void ReadsValues() {
    QFETCH(QByteArray, content);
    QFETCH(int, width);
    QFETCH(int, height);
    TempDir dir;
    const auto file = dir.Path() / "zNT.ini";
    WriteFileBytes(file, content.toStdString());
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Width", -7), width);
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Height", -8), height);
    // Reading never changes the file.
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(file)), content);
  }

  void MissingFileGivesDefaultAndIsNotCreated() {
    TempDir dir;
    const auto file = dir.Path() / "zNT.ini";
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Width", 758), 758);
    QVERIFY(!std::filesystem::exists(file));
  }

  // Only a regular file is a settings file; a FIFO would block a plain open for good.
  void SomethingElseInPlaceOfTheFileGivesDefault_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("device") << "device";
  }

  void SomethingElseInPlaceOfTheFileGivesDefault() {
    QFETCH(QString, kind);
    TempDir dir;
    std::filesystem::path file = dir.Path() / "zNT.ini";
    if (kind == "folder") {
      std::filesystem::create_directory(file);
    } else {
#ifdef _WIN32
      // The skip sits in the else branch, so the folder row still runs to the final comparison on
      // Windows.
      QSKIP("FIFOs and /dev/zero are POSIX");
#else
      if (kind == "fifo") {
        QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
      } else {
        file = "/dev/zero";  // endless: would give a settings text without end
      }
#endif
    }
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Width", 12), 12);
  }

  // A huge file is read up to the limit only, and a line the limit cuts does not count.
  void HugeFileIsReadUpToTheLimit() {
    TempDir dir;
    const auto file = dir.Path() / "zNT.ini";
    std::string content = "[GRAPH]\nWidth=640\n";
    const std::string cut = "Height=12345\n";
    content += std::string(znt::kMaxSettingsFileBytes - content.size() - cut.size() + 3, ';');
    content += '\n';
    content += cut;  // "Height=12" fits the limit, the rest does not
    content += "Later=1\n";
    content += std::string(1 << 20, ';');
    WriteFileBytes(file, content);
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Width", -7), 640);
    // A reader that took the cut line as it stands would return 12 here.
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Height", -8), -8);
    QCOMPARE(ReadIniInteger(file, "GRAPH", "Later", -9), -9);
  }
};

QTEST_GUILESS_MAIN(IniReaderTest)
#include "ini_reader_test.moc"
