/*
 * Tests TZdIni, a settings store kept in an INI file, and SettingsFileNameOf, which builds the
 * file name from a program name. The fixture points one TZdIni at a file in a fresh temporary
 * folder, so each test starts with no file. StoreRaw writes a single [S] K= line directly,
 * bypassing the class, and FileText returns the file's bytes for exact comparison. The fence tests
 * check three things: WriteString wraps values in the chosen fence, ReadString strips one matching
 * pair, and a default goes through the same wrapping and stripping as a stored value. Other tests
 * cover the default folder for bare names, visibility across instances and a refused write.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "ZdIni.h"

namespace {

const std::string kOpen = "\xEF\xBD\xA2";   // ｢
const std::string kClose = "\xEF\xBD\xA3";  // ｣

class ZdIniTest : public testing::Test {
  protected:
    // SetFileName is given a full path, so the default folder setting never applies to the
    // fixture's file.
    ZdIniTest() { ini_.SetFileName(Path()); }

    std::string Path() const { return (dir_.path() + "/Zodidir.ini").toStdString(); }

    void StoreRaw(const std::string& value) const {
        // Binary mode keeps the bytes exactly as given, so a test can store a value that
        // ReadString must strip or leave alone. The temporary stream is flushed and closed at the
        // end of the statement.
        std::ofstream(Path(), std::ios::binary) << "[S]\nK=" << value << "\n";
    }

    std::string FileText() const {
        std::ifstream file(Path(), std::ios::binary);
        std::ostringstream text;
        // Reading the whole buffer in binary mode lets tests compare section order and line
        // endings exactly.
        text << file.rdbuf();
        return text.str();
    }

    // Declared before ini_, so the folder exists when the constructor calls Path and is removed
    // only after ini_ has been destroyed.
    QTemporaryDir dir_;
    TZdIni ini_;
};

TEST(ZdIniFileName, IsTheProgramNameWithIniCapitalised) {
    const struct {
        const char* program;
        const char* expected;
    } cases[] = {
        {"zodidir", "Zodidir.ini"}, {"ZODIDIR.EXE", "Zodidir.ini"}, {"zodidir.bin", "Zodidir.ini"},
        {"my.tool", "My.ini"},      {"_trim", "_trim.ini"},         {"9lives", "9lives.ini"},
    };
    // As the cases show, the part from the dot on is dropped and the rest is lower-cased. The
    // first character is upper-cased only when it is a letter: "my.tool" gives "My.ini", while
    // "_trim" and "9lives" keep their first character.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFileNameOf(c.program), c.expected) << c.program;
}

TEST(ZdIniFileName, LoadedNamesTheFileAfterTheProgramBesideIt) {
    TZdIni ini;
    EXPECT_EQ(ini.DefaultDir(), ddApplication);
    EXPECT_EQ(ini.Fence(), fnNone);
    EXPECT_EQ(ini.FileName(), "");
    // Loaded fills in a name only when none was set, as the next test checks. Path then prepends
    // the program folder because ddApplication is the default.
    ini.Loaded();
    // The test program is app_tests.
    EXPECT_EQ(ini.FileName(), "App_tests.ini");
    EXPECT_EQ(ini.Path(), QCoreApplication::applicationDirPath().toStdString() + "/App_tests.ini");
}

TEST(ZdIniFileName, LoadedKeepsANameSetBefore) {
    TZdIni ini;
    ini.SetFileName("other.ini");
    ini.Loaded();
    EXPECT_EQ(ini.FileName(), "other.ini");
}

TEST(ZdIniFileName, TheDefaultFolderAppliesToBareNamesOnly) {
    const std::string program = QCoreApplication::applicationDirPath().toStdString();
    const std::string config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    TZdIni ini;
    ini.SetFileName("Zodidir.ini");
    EXPECT_EQ(ini.Path(), program + "/Zodidir.ini");
    ini.SetDefaultDir(ddWindows);
    EXPECT_EQ(ini.Path(), config + "/Zodidir.ini");
    ini.SetDefaultDir(ddNone);
    EXPECT_EQ(ini.Path(), "Zodidir.ini");

    // A name with any folder part, absolute or relative, is used as given whichever default folder
    // is chosen.
    for (const auto dir : {ddApplication, ddWindows, ddNone}) {
        ini.SetDefaultDir(dir);
        ini.SetFileName("/tmp/settings/Zodidir.ini");
        EXPECT_EQ(ini.Path(), "/tmp/settings/Zodidir.ini");
        ini.SetFileName("conf/Zodidir.ini");
        EXPECT_EQ(ini.Path(), "conf/Zodidir.ini");
    }
    EXPECT_EQ(ini.FileName(), "conf/Zodidir.ini");
}

TEST_F(ZdIniTest, WithoutFencePassesValuesAndDefaultsUnchanged) {
    EXPECT_EQ(ini_.ReadString("Path", "Open", "\"/home\""), "\"/home\"");
    ini_.WriteString("Path", "Open", "/home/user/写真");
    ini_.WriteString("Basic", "Ext", "\"jpg\"");
    // Sections appear in the order they were first written, and with fnNone the quotes around jpg
    // are stored as part of the value.
    EXPECT_EQ(FileText(), "[Path]\nOpen=/home/user/写真\n[Basic]\nExt=\"jpg\"\n");
    EXPECT_EQ(ini_.ReadString("Path", "Open", "x"), "/home/user/写真");
    EXPECT_EQ(ini_.ReadString("Basic", "Ext", "x"), "\"jpg\"");
}

TEST_F(ZdIniTest, WritesInsideTheFence) {
    const struct {
        TZdIniFence fence;
        std::string stored;
    } cases[] = {
        {fnDoubleQuote, "\"a b\""},
        {fnParenthesis, kOpen + "a b" + kClose},
        {fnVer11Mode, kOpen + "a b" + kClose},
        {fnNone, "a b"},
    };
    // The same key is overwritten on each pass, so the file holds one line after each write, and
    // reading back gives the plain value for every fence.
    for (const auto& c : cases) {
        ini_.SetFence(c.fence);
        ini_.WriteString("S", "K", "a b");
        EXPECT_EQ(FileText(), "[S]\nK=" + c.stored + "\n") << c.fence;
        EXPECT_EQ(ini_.ReadString("S", "K", ""), "a b") << c.fence;
    }
}

TEST_F(ZdIniTest, StripsOnePairOfTheFenceItReads) {
    const struct {
        TZdIniFence fence;
        std::string stored;
        std::string read;
    } cases[] = {
        {fnDoubleQuote, "\"abc\"", "abc"},
        {fnDoubleQuote, kOpen + "abc" + kClose, kOpen + "abc" + kClose},
        {fnDoubleQuote, "\"\"", ""},
        {fnDoubleQuote, "\"", "\""},
        {fnDoubleQuote, "\"\"abc\"\"", "\"abc\""},
        {fnDoubleQuote, "\"abc", "\"abc"},
        {fnParenthesis, kOpen + "abc" + kClose, "abc"},
        {fnParenthesis, "\"abc\"", "\"abc\""},
        {fnParenthesis, kOpen + kClose, ""},
        {fnParenthesis, kOpen, kOpen},
        {fnParenthesis, kClose + "abc" + kOpen, kClose + "abc" + kOpen},
        {fnVer11Mode, kOpen + "abc" + kClose, "abc"},
        {fnVer11Mode, "\"abc\"", "abc"},
        {fnVer11Mode, "\"" + kOpen + "abc" + kClose + "\"", kOpen + "abc" + kClose},
        {fnNone, "\"abc\"", "\"abc\""},
        {fnNone, kOpen + "abc" + kClose, kOpen + "abc" + kClose},
    };
    // A pair is stripped only when the value both starts and ends with the fence's marks. A lone
    // quote, an unclosed quote or reversed brackets come back as stored, and a doubly quoted value
    // loses just its outer pair. fnVer11Mode strips either kind but only one layer, so a bracketed
    // value inside quotes keeps its brackets.
    for (const auto& c : cases) {
        StoreRaw(c.stored);
        ini_.SetFence(c.fence);
        EXPECT_EQ(ini_.ReadString("S", "K", "default"), c.read) << c.fence << " " << c.stored;
    }
}

TEST_F(ZdIniTest, ADefaultIsWrappedAndStrippedLikeAStoredValue) {
    const struct {
        TZdIniFence fence;
        std::string fallback;
        std::string read;
    } cases[] = {
        {fnDoubleQuote, "png", "png"},
        // Wrapped into ""png"", of which one pair goes.
        {fnDoubleQuote, "\"png\"", "\"png\""},
        {fnParenthesis, "\"png\"", "\"png\""},
        {fnVer11Mode, "\"png\"", "\"png\""},
        {fnVer11Mode, "", ""},
        {fnNone, "\"png\"", "\"png\""},
    };
    // No file exists here, so every read returns the fallback after it has been wrapped and
    // stripped. A fallback already in quotes therefore comes back unchanged for fnDoubleQuote.
    for (const auto& c : cases) {
        ini_.SetFence(c.fence);
        EXPECT_EQ(ini_.ReadString("Basic", "Ext", c.fallback), c.read) << c.fence;
    }
}

TEST_F(ZdIniTest, EveryWriteIsSeenByTheNextReadOfAnotherInstance) {
    TZdIni other;
    other.SetFileName(Path());
    // Nothing is cached between instances: other reads the file again after ini_ has written to
    // it.
    EXPECT_EQ(other.ReadString("Basic", "Ext", "png"), "png");
    ini_.WriteString("Basic", "Ext", "jpg");
    EXPECT_EQ(other.ReadString("Basic", "Ext", "png"), "jpg");
}

TEST_F(ZdIniTest, ARefusedWriteNamesTheFile) {
    const std::string path = (dir_.path() + "/missing/Zodidir.ini").toStdString();
    ini_.SetFileName(path);
    try {
        // The folder missing is never created, so opening the file for writing fails and
        // WriteString throws.
        ini_.WriteString("Path", "Open", "/home");
        FAIL() << "the write was taken";
    } catch (const EIniFileException& e) {
        // The message is the path followed by a fixed text, so a user can see which file could not
        // be written.
        EXPECT_EQ(e.Message(), path + " に書き込めません");
    }
    // The failed write leaves no file behind, so the read falls back to its default.
    EXPECT_EQ(ini_.ReadString("Path", "Open", "fallback"), "fallback");
}

}  // namespace
