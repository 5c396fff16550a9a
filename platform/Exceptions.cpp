/*
 * Builds exception messages: assertion failures name their source file without its directory, and
 * Format puts one argument in place of the first "%s".
 */
#include "Exceptions.h"

#include <filesystem>

EAssertionFailed::EAssertionFailed(const std::string& message, const std::string& unit, int line)
    : Exception(message + " (" + std::filesystem::path(unit).filename().string() + ", " +
                std::to_string(line) + " 行)") {}

std::string Format(const char* pattern, const std::string& argument) {
    std::string text(pattern);
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}
