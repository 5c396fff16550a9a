// The INI reader: any bytes as the file, with the names to look up taken from the input's first
// three lines ("section", "key", "other key"); the rest is the file. A value written must read
// back, and writing must not change what another key of the section reads.
#include <QString>

#include <algorithm>
#include <string_view>

#include "FuzzSupport.h"
#include "IniFile.h"

namespace {

// Takes the text up to the next line break off the front of the input.
std::string TakeLine(std::string_view& input) {
    const size_t end = std::min(input.find('\n'), input.size());
    std::string line(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
    return line;
}

// Whether the file sees two keys as one: the same name, blanks around it aside, in any case.
bool SameKey(const std::string& a, const std::string& b) {
    const auto trimmed = [](const std::string& name) {
        const size_t first = name.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            return QString();
        const size_t last = name.find_last_not_of(" \t\r");
        return QString::fromStdString(name.substr(first, last - first + 1));
    };
    return trimmed(a).compare(trimmed(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section = TakeLine(input);
    const std::string key = TakeLine(input);
    const std::string other = TakeLine(input);
    TIniFile ini(InputFile(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
    ini.ReadString(section, key, "default");
    const std::string before = ini.ReadString(section, other, "default");
    const std::string value = "値 = 1";
    if (!Refusable([&] { ini.WriteString(section, key, value); }))
        return 0;
    FUZZ_CHECK(ini.ReadString(section, key, "default") == value);
    if (!SameKey(key, other))
        FUZZ_CHECK(ini.ReadString(section, other, "default") == before);
    return 0;
}
