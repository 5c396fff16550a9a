/*
 * Checks that every format named on the marker line of the read-me beside the program opens
 * through DecodePicture, using a sample file made for each name.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "Jpeg.h"
#include "PictureFile.h"

namespace {

// The formats the read-me beside the program names (its line "読める形式: ...") all open.
TEST(ReadMe, NamesOnlyFormatsThatOpen) {
    const QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string bmp = ZD_TESTDATA "/bmpsuite/g/rgb24.bmp";
    const auto copyAs = [&](const std::string& name) {
        std::filesystem::copy_file(bmp, folder + name);
        return folder + name;
    };
    const auto jpeg = [&] {
        TJPEGImage encoder;
        TBitmap picture;
        picture.LoadFromFile(bmp);
        encoder.Assign(&picture);
        encoder.SaveToFile(folder + "photo.jpg");
        return folder + "photo.jpg";
    };
    // Each name maps to a function that makes its sample, so files are built only for listed
    // formats.
    const std::map<std::string, std::function<std::string()>> samples = {
        {"PNG", [] { return std::string(ZD_TESTDATA "/pngsuite/basn2c08.png"); }},
        {"JPEG", jpeg},
        {"BMP", [&] { return bmp; }},
        {"DIB", [&] { return copyAs("picture.dib"); }},
        {"PCX", [] { return std::string(ZD_TESTDATA "/pcx/24bit.pcx"); }},
    };

    std::ifstream readMe(QFileInfo(ZD_PROGRAM).absolutePath().toStdString() + "/readme.txt");
    ASSERT_TRUE(readMe);
    std::string line;
    // If no line holds the marker, line ends as the last one read and the next assertion fails.
    while (std::getline(readMe, line) && line.find("読める形式:") == std::string::npos) {
    }
    const std::string marker = "読める形式:";
    ASSERT_NE(line.find(marker), std::string::npos);
    std::istringstream names(line.substr(line.find(marker) + marker.size()));
    int named = 0;
    // Commas split the names and leading spaces are trimmed, e.g. " BMP。" gives "BMP". A name with
    // no sample fails the lookup.
    for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        if (const auto stop = name.find("。"); stop != std::string::npos)
            name.erase(stop);
        SCOPED_TRACE(name);
        ASSERT_EQ(samples.count(name), 1u);
        EXPECT_NO_THROW(DecodePicture(samples.at(name)()));
        ++named;
    }
    // Guards against a marker line that yields too few names.
    EXPECT_GE(named, 3);
}

}  // namespace
