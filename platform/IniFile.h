#pragma once

#include <cstddef>
#include <string>

#include "Exceptions.h"

// A write the INI file cannot take: "<path> に書き込めません".
class EIniFileException : public Exception {
  public:
    using Exception::Exception;
};

// String settings in a UTF-8 INI file of "[section]" lines followed by "key=value" lines.
// Sections and keys match without regard to case; names and values are read with surrounding
// blanks trimmed. There is no cache: every read looks at the file and every write rewrites it
// at once, keeping all other lines, so other instances on the same file see the change.
class TIniFile {
  public:
    // The longest value a read returns, in bytes (a cut never splits a UTF-8 character).
    static constexpr size_t kMaxValueLength = 2047;

    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    // The stored value, or defaultValue when the file, the section or the key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Creates the file and the section when they are missing. Raises EIniFileException when
    // the file cannot be written or the names or value cannot be stored as one line.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

  private:
    std::string fileName_;
};
