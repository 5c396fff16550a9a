#pragma once

#include <memory>
#include <string>

#include "IniFile.h"

enum TZdIniDefaultDir { ddApplication, ddWindows, ddNone };
enum TZdIniFence { fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone };

// String settings in an INI file named after the program. Values may be written inside a pair
// of fence characters, which reading strips again; a default passes through the same wrapping
// and stripping as a stored value. There is no cache: every read and write goes to the file.
class TZdIni {
  public:
    TZdIni();
    ~TZdIni();
    TZdIni(const TZdIni&) = delete;
    TZdIni& operator=(const TZdIni&) = delete;

    // Called by the owner once its own set-up is done: without a file name set by then, the
    // settings file is the program's name with the extension ".ini", capitalised
    // (zodidir gives Zodidir.ini).
    void Loaded();

    TZdIniDefaultDir DefaultDir() const { return defaultDir_; }
    // Recomputes the file's path for the current file name.
    void SetDefaultDir(TZdIniDefaultDir value);
    const std::string& FileName() const { return fileName_; }
    // A name without a folder lies in the folder DefaultDir names: the program's folder, the
    // user's configuration folder, or (ddNone) the working folder.
    void SetFileName(const std::string& name);
    TZdIniFence Fence() const { return fence_; }
    void SetFence(TZdIniFence value) { fence_ = value; }
    // The path of the INI file that reads and writes go to.
    const std::string& Path() const { return ini_->FileName(); }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Raises EIniFileException ("<path> に書き込めません") when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

  private:
    std::string Wrapped(const std::string& value) const;
    std::string Stripped(std::string value) const;

    TZdIniDefaultDir defaultDir_ = ddApplication;
    std::string fileName_;
    TZdIniFence fence_ = fnNone;
    std::unique_ptr<TIniFile> ini_;
};

// The settings file name for a program file name (without its folder).
std::string SettingsFileNameOf(const std::string& programName);
