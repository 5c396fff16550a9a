#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    const auto qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const auto qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

std::string SectionLine(std::string_view name, std::string_view lineEnd) {
    std::string line = "[";
    line.append(name).append("]").append(lineEnd);
    return line;
}

// What one line of the file holds.
struct TIniLine {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;   // section name or key
    std::string_view value;  // entries only
};

TIniLine ParseLine(std::string_view line) {
    if (line.starts_with(kUtf8Bom))
        line.remove_prefix(kUtf8Bom.size());
    line = Trim(line);
    if (line.starts_with('[')) {
        const auto close = line.find(']');
        const auto end = close == std::string_view::npos ? line.size() : close;
        return {TIniLine::Section, Trim(line.substr(1, end - 1)), {}};
    }
    const auto equals = line.find('=');
    if (line.starts_with(';') || equals == std::string_view::npos)
        return {};
    return {TIniLine::Entry, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// The file's lines, each without its '\n' (a '\r' before it stays with the line).
class TIniText {
  public:
    std::vector<std::string> lines;

    // Nothing when the file exists but cannot be read.
    static std::optional<TIniText> Load(const QString& path) {
        TIniText text;
        QFile file(path);
        if (!file.exists())
            return text;
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        text.Split(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        return text;
    }

    std::string Join() const {
        std::string joined;
        for (const auto& line : lines)
            joined.append(line).append("\n");
        return joined;
    }

    // New lines follow the file's own line ends.
    std::string LineEnd() const {
        return !lines.empty() && lines.front().ends_with('\r') ? "\r" : "";
    }

    // The index of the section's header line.
    std::optional<size_t> FindSection(std::string_view section) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto parsed = ParseLine(lines[i]);
            if (parsed.kind == TIniLine::Section && SameName(parsed.name, section))
                return i;
        }
        return std::nullopt;
    }

    // The index of the key's line in the section that starts at line `header`.
    std::optional<size_t> FindEntry(size_t header, std::string_view key) const {
        for (size_t i = header + 1; i < lines.size(); ++i) {
            const auto parsed = ParseLine(lines[i]);
            if (parsed.kind == TIniLine::Section)
                break;
            if (parsed.kind == TIniLine::Entry && SameName(parsed.name, key))
                return i;
        }
        return std::nullopt;
    }

    // Where a new entry of the section goes: after its last line that is not blank.
    size_t EntryInsertionPoint(size_t header) const {
        size_t at = header + 1;
        for (size_t i = header + 1; i < lines.size(); ++i) {
            if (ParseLine(lines[i]).kind == TIniLine::Section)
                break;
            if (!Trim(lines[i]).empty())
                at = i + 1;
        }
        return at;
    }

  private:
    void Split(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto end = bytes.find('\n');
            lines.emplace_back(bytes.substr(0, end));
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        }
    }
};

// Cuts to the read limit without leaving half a UTF-8 character.
std::string LimitLength(std::string value) {
    if (value.size() <= TIniFile::kMaxValueLength)
        return value;
    size_t length = TIniFile::kMaxValueLength;
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
        --length;
    value.resize(length);
    return value;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Whether the names and the value read back as written from a single line. A key line is read
// without a leading byte-order mark, so a key starting with one could not be found again.
bool Storable(std::string_view section, std::string_view key, std::string_view value) {
    const auto name = Trim(key);
    return !Trim(section).empty() && !HasLineBreak(section) &&
           section.find(']') == std::string_view::npos && !name.empty() && !HasLineBreak(key) &&
           key.find('=') == std::string_view::npos && !name.starts_with(';') &&
           !name.starts_with('[') && !name.starts_with(kUtf8Bom) && !HasLineBreak(value);
}

// Puts key=value into the section that starts at line `header`.
void SetEntry(TIniText& text, size_t header, std::string_view key, const std::string& entry) {
    if (const auto at = text.FindEntry(header, key)) {
        const std::string end = text.lines[*at].ends_with('\r') ? "\r" : "";
        text.lines[*at] = entry + end;
        return;
    }
    const auto at = static_cast<ptrdiff_t>(text.EntryInsertionPoint(header));
    text.lines.insert(text.lines.begin() + at, entry + text.LineEnd());
}

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    const auto text = TIniText::Load(QString::fromStdString(fileName_));
    if (text) {
        if (const auto header = text->FindSection(Trim(section))) {
            if (const auto at = text->FindEntry(*header, Trim(key)))
                return LimitLength(std::string(ParseLine(text->lines[*at]).value));
        }
    }
    return LimitLength(defaultValue);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    const auto refused = [this] {
        return EIniFileException(Format("%s に書き込めません", fileName_));
    };
    const QString path = QString::fromStdString(fileName_);
    auto text = TIniText::Load(path);
    if (!text || !Storable(section, key, value))
        throw refused();

    const auto name = Trim(key);
    auto header = text->FindSection(Trim(section));
    if (!header) {
        text->lines.push_back(SectionLine(Trim(section), text->LineEnd()));
        header = text->lines.size() - 1;
    }
    SetEntry(*text, *header, name, std::string(name) + "=" + value);

    // The new content replaces the old in one step, so a failed write leaves the old file.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    const std::string bytes = text->Join();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw refused();
}
