/*
 * Tests an INI file reader and writer that works straight on the file: each write rewrites the
 * file at once so another instance reads it, names match without case and are trimmed, lines it
 * does not touch stay byte for byte, values read back are capped at 2047 bytes, and writes that
 * cannot stay on one line or cannot reach the path throw EIniFileException. A fixture gives each
 * test a fresh temporary folder, and parameterised cases feed whole before-and-after file
 * contents.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "IniFile.h"

namespace {

// Each test gets its own QTemporaryDir, removed with the fixture, so files never carry over
// between cases.
class IniFileTest : public testing::Test {
  protected:
    // Builds a path inside the temporary folder; with no name it is the default file that
    // WriteFile and ReadFile use.
    std::string Path(const std::string& name = "Zodidir.ini") const {
        return (dir_.path() + "/").toStdString() + name;
    }

    void WriteFile(const std::string& content) const {
        // Binary mode keeps CR LF and byte-order-mark bytes exactly as given, which the line-end
        // and BOM cases depend on.
        std::ofstream(Path(), std::ios::binary) << content;
    }

    std::string ReadFile() const {
        std::ifstream file(Path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }

  private:
    QTemporaryDir dir_;
};

TEST_F(IniFileTest, WriteCreatesTheFileAndTheSectionAtOnce) {
    TIniFile ini(Path());
    ini.WriteString("Path", "Open", "/home/user/写真");
    EXPECT_EQ(ReadFile(), "[Path]\nOpen=/home/user/写真\n");
    ini.WriteString("Basic", "Ext", "png");
    EXPECT_EQ(ReadFile(), "[Path]\nOpen=/home/user/写真\n[Basic]\nExt=png\n");
}

// One write case: the file before, the write, and the whole file expected after it.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
    // Lets gtest print a case by its name instead of dumping its bytes.
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class IniFileWriteTest : public IniFileTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(IniFileWriteTest, KeepsEveryOtherLine) {
    const auto& c = GetParam();
    WriteFile(c.before);
    // A fresh instance on a file written beforehand shows the write works from what is already on
    // disk.
    TIniFile(Path()).WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadFile(), c.after);
}

// Among the cases: the section line stays as it was while a spaced, differently cased key line is
// rewritten with the key as given and no spaces; a new key goes after the section's last entry,
// before any blank line; a file without a final line break gets one before an added section; an
// empty value writes the key with nothing after the equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileWriteTest,
    testing::Values(
        WriteCase{"ReplacesAValueInPlace", "; settings\n[Path]\nOpen=/a\n\n[Basic]\nExt=jpg\n",
                  "Path", "Open", "/b", "; settings\n[Path]\nOpen=/b\n\n[Basic]\nExt=jpg\n"},
        WriteCase{"MatchesNamesWithoutCase", "[path]\n open = /a\n", "PATH", "OPEN", "/b",
                  "[path]\nOPEN=/b\n"},
        WriteCase{"AddsAKeyAfterTheSectionsLastEntry", "[Path]\nOpen=/a\n\n[Basic]\nExt=jpg\n",
                  "Path", "Save", "/s", "[Path]\nOpen=/a\nSave=/s\n\n[Basic]\nExt=jpg\n"},
        WriteCase{"AddsAMissingSectionAtTheEnd", "[Path]\nOpen=/a", "Basic", "Ext", "png",
                  "[Path]\nOpen=/a\n[Basic]\nExt=png\n"},
        WriteCase{"LeavesAKeyOfAnotherSectionAlone", "[Basic]\nOpen=/x\n[Path]\nOpen=/a\n", "Path",
                  "Open", "/b", "[Basic]\nOpen=/x\n[Path]\nOpen=/b\n"},
        WriteCase{"KeepsWindowsLineEnds", "[Path]\r\nOpen=/a\r\n", "Path", "Save", "/s",
                  "[Path]\r\nOpen=/a\r\nSave=/s\r\n"},
        WriteCase{"KeepsAByteOrderMark", "\xEF\xBB\xBF[Path]\nOpen=/a\n", "Path", "Open", "/b",
                  "\xEF\xBB\xBF[Path]\nOpen=/b\n"},
        WriteCase{"KeepsCommentsAndOddLines", "[Path]\n;Open=/old\ngarbage\nOpen=/a\n", "Path",
                  "Open", "", "[Path]\n;Open=/old\ngarbage\nOpen=\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// One read case: file content, the section and key asked for, and the result expected with
// "default" as the fallback.
struct ReadCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class IniFileReadTest : public IniFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(IniFileReadTest, FindsTheValueOrTheDefault) {
    const auto& c = GetParam();
    WriteFile(c.content);
    EXPECT_EQ(TIniFile(Path()).ReadString(c.section, c.key, "default"), c.expected);
}

// Reads return the first matching key, keep quotes and later equals signs, drop CR and a leading
// BOM, and fall back only when the key is absent from its section, not when its value is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileReadTest,
    testing::Values(
        ReadCase{"TrimsNamesAndValues", "[ Path ]\n  Open =  /a b \t\n", "Path", "Open", "/a b"},
        ReadCase{"MatchesNamesWithoutCase", "[PATH]\nOPEN=/a\n", "path", "open", "/a"},
        ReadCase{"EmptyValueIsNotTheDefault", "[Path]\nOpen=\n", "Path", "Open", ""},
        ReadCase{"MissingKey", "[Path]\nSave=/s\n", "Path", "Open", "default"},
        ReadCase{"MissingSection", "[Basic]\nOpen=/x\n", "Path", "Open", "default"},
        ReadCase{"KeyOfTheNextSection", "[Path]\n[Basic]\nOpen=/x\n", "Path", "Open", "default"},
        ReadCase{"CommentedOutKey", "[Path]\n;Open=/x\n", "Path", "Open", "default"},
        ReadCase{"FirstOfTwoKeys", "[Path]\nOpen=/1\nOpen=/2\n", "Path", "Open", "/1"},
        ReadCase{"QuotesStay", "[Path]\nOpen=\"/a\"\n", "Path", "Open", "\"/a\""},
        ReadCase{"EqualsSignInTheValue", "[Path]\nOpen=a=b\n", "Path", "Open", "a=b"},
        ReadCase{"WindowsLineEnds", "[Path]\r\nOpen=/a\r\n", "Path", "Open", "/a"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[Path]\nOpen=/a\n", "Path", "Open", "/a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(TIniFile(Path("none.ini")).ReadString("Path", "Open", "/fallback"), "/fallback");
}

TEST_F(IniFileTest, ReadsAtMost2047Bytes) {
    TIniFile ini(Path());
    // A value exactly at the limit reads back whole.
    const std::string longest(TIniFile::kMaxValueLength, 'a');
    ini.WriteString("S", "Exact", longest);
    ini.WriteString("S", "Long", std::string(3000, 'b'));
    // A character that would straddle the limit is left out whole.
    ini.WriteString("S", "Wide", std::string(2046, 'c') + "写");

    EXPECT_EQ(ini.ReadString("S", "Exact", ""), longest);
    EXPECT_EQ(ini.ReadString("S", "Long", ""), std::string(2047, 'b'));
    // Worked number: 2046 bytes of c plus the three-byte UTF-8 character make 2049 bytes, over
    // 2047, so the whole character goes and 2046 bytes remain.
    EXPECT_EQ(ini.ReadString("S", "Wide", ""), std::string(2046, 'c'));
    // The default is capped the same way as a stored value.
    EXPECT_EQ(ini.ReadString("S", "Missing", std::string(3000, 'd')), std::string(2047, 'd'));
}

// The reader is built before either write, so it must go to the file on each read rather than keep
// what it saw earlier.
TEST_F(IniFileTest, AnotherInstanceReadsEachWriteAtOnce) {
    TIniFile writer(Path());
    const TIniFile reader(Path());
    writer.WriteString("Basic", "Ext", "jpg");
    EXPECT_EQ(reader.ReadString("Basic", "Ext", "png"), "jpg");
    writer.WriteString("Basic", "Ext", "png");
    EXPECT_EQ(reader.ReadString("Basic", "Ext", "jpg"), "png");
}

TEST_F(IniFileTest, RefusedWriteNamesThePath) {
    WriteFile("not a folder");
    // Three paths that cannot be written: a missing folder, an ordinary file used as a folder, and
    // the bare folder path that an empty name gives.
    for (const std::string& path :
         {Path("missing/Zodidir.ini"), Path("Zodidir.ini/inside.ini"), Path("")}) {
        SCOPED_TRACE(path);
        TIniFile ini(path);
        try {
            ini.WriteString("Path", "Open", "/a");
            ADD_FAILURE() << "the write was not refused";
        } catch (const EIniFileException& error) {
            // The message carries the path exactly as given, followed by a fixed suffix.
            EXPECT_EQ(error.Message(), path + " に書き込めません");
        }
    }
}

// A line break would let a value write lines of its own, and a name that reads as something else
// (a comment, a section, a byte-order mark) would never be found again; such writes are refused
// and the file stays as it was.
TEST_F(IniFileTest, RefusesWhatCannotBeStoredOnOneLine) {
    WriteFile("[Path]\nOpen=/a\n");
    TIniFile ini(Path());
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"Path", "Open", "/b\n[Basic]\nExt=bmp"},
        {"Path", "Open", "/b\r"},
        {"Pa]th", "Open", "/b"},
        {"", "Open", "/b"},
        {"Path", "Op=en", "/b"},
        {"Path", " ", "/b"},
        {"Path", ";Open", "/b"},
        {"Path", "[Open", "/b"},
        {"Path", "\xEF\xBB\xBFOpen", "/b"},
        {"Path", " \xEF\xBB\xBF Open", "/b"},
    };
    for (const auto& write : refused) {
        SCOPED_TRACE(std::string(write.section) + "/" + write.key + "=" + write.value);
        EXPECT_THROW(ini.WriteString(write.section, write.key, write.value), EIniFileException);
    }
    EXPECT_EQ(ReadFile(), "[Path]\nOpen=/a\n");
}

}  // namespace
