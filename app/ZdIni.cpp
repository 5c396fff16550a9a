/*
 * Keeps string settings in an INI file whose path comes from a file name and a default-folder
 * choice. SetFileName and SetDefaultDir both rebuild the TIniFile for that path, so either change
 * applies to the next read or write. Values are wrapped in a fence pair on the way in, and one
 * pair is stripped on the way out.
 */
#include "ZdIni.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <filesystem>

namespace {

constexpr char kQuote[] = "\"";
// The half-width corner brackets ｢ and ｣ (UTF-8, as the INI file is).
constexpr char kOpenBracket[] = "\xEF\xBD\xA2";
constexpr char kCloseBracket[] = "\xEF\xBD\xA3";

std::string ProgramFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string ConfigurationFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

// A name with any folder part, such as conf/z.ini, is used as given. A bare name gets the folder:
// with ddApplication and program folder /opt/zd, z.ini gives /opt/zd/z.ini.
std::string PathFor(const std::string& name, TZdIniDefaultDir dir) {
    if (std::filesystem::path(name).has_parent_path())
        return name;
    switch (dir) {
        case ddApplication:
            return ProgramFolder() + "/" + name;
        case ddWindows:
            return ConfigurationFolder() + "/" + name;
        case ddNone:
            break;
    }
    return name;
}

// Only ASCII A to Z change, so the bytes of UTF-8 multi-byte characters (all 0x80 or above) pass
// through unchanged.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value without its first and last characters when it starts with `open` and ends with
// `close` and holds at least those two characters.
bool StripPair(std::string& value, const std::string& open, const std::string& close) {
    // The length test keeps a lone quote from counting as both fences: the one-byte value " is
    // left as it is.
    if (value.size() < open.size() + close.size() || !value.starts_with(open) ||
        !value.ends_with(close))
        return false;
    value = value.substr(open.size(), value.size() - open.size() - close.size());
    return true;
}

}  // namespace

std::string SettingsFileNameOf(const std::string& programName) {
    // replace_extension adds .INI or replaces the last extension. The whole name is then lowered
    // and its first letter raised, so zodidir.INI becomes Zodidir.ini.
    std::string name = std::filesystem::path(programName).replace_extension(".INI").string();
    for (char& c : name)
        c = AsciiLower(c);
    if (name.front() >= 'a' && name.front() <= 'z')
        name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return name;
}

// ini_ is never null, so Path() works before any name is set.
TZdIni::TZdIni() : ini_(std::make_unique<TIniFile>(std::string())) {}

TZdIni::~TZdIni() = default;

void TZdIni::Loaded() {
    // A name set before this call wins, and later calls change nothing.
    if (!fileName_.empty())
        return;
    const QString program = QCoreApplication::applicationFilePath();
    SetFileName(
        SettingsFileNameOf(std::filesystem::path(program.toStdString()).filename().string()));
}

void TZdIni::SetDefaultDir(TZdIniDefaultDir value) {
    defaultDir_ = value;
    SetFileName(fileName_);
}

void TZdIni::SetFileName(const std::string& name) {
    fileName_ = name;
    ini_ = std::make_unique<TIniFile>(PathFor(name, defaultDir_));
}

std::string TZdIni::Wrapped(const std::string& value) const {
    switch (fence_) {
        case fnDoubleQuote:
            return kQuote + value + kQuote;
        case fnParenthesis:
        case fnVer11Mode:
            return kOpenBracket + value + kCloseBracket;
        case fnNone:
            break;
    }
    return value;
}

// One pair of fence characters goes; quotes are tried first. fnVer11Mode takes either pair.
std::string TZdIni::Stripped(std::string value) const {
    const bool quotes = fence_ == fnDoubleQuote || fence_ == fnVer11Mode;
    const bool brackets = fence_ == fnParenthesis || fence_ == fnVer11Mode;
    // Only one pair goes: under fnVer11Mode, a quoted value inside brackets loses only the
    // brackets.
    if (!(quotes && StripPair(value, kQuote, kQuote)) && brackets)
        StripPair(value, kOpenBracket, kCloseBracket);
    return value;
}

std::string TZdIni::ReadString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    // The default is wrapped first so that a missing key strips back to the default itself.
    return Stripped(ini_->ReadString(section, key, Wrapped(defaultValue)));
}

void TZdIni::WriteString(const std::string& section, const std::string& key,
                         const std::string& value) {
    ini_->WriteString(section, key, Wrapped(value));
}
