/*
 * Tests a stream that presents two separate arrays as one 10-byte logical stream, header bytes
 * first. Reads, writes and seeks are checked across the boundary and at the end, and writes must
 * land in the fixture's own arrays.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShiftedMemoryStream.h"

namespace {

// "HEAD" in front of "memory": one logical stream of 10 bytes.
struct ShiftedStream : testing::Test {
    uint8_t header[4] = {'H', 'E', 'A', 'D'};
    uint8_t memory[6] = {'m', 'e', 'm', 'o', 'r', 'y'};
    TShiftedMemoryStream stream{header, 6, memory, 4};

    // Reads into a zeroed 16-byte buffer and keeps only as many bytes as Read reports, so a
    // clipped read such as 8+5 yields "ry".
    std::string ReadAt(int64_t position, int64_t count) {
        stream.SetPosition(position);
        char out[16] = {};
        return std::string(out, static_cast<size_t>(stream.Read(out, count)));
    }
};

}  // namespace

TEST_F(ShiftedStream, ReadsPresentHeaderThenMemory) {
    struct Case {
        int64_t position;
        int64_t count;
        const char* expected;
    };
    // Negative positions or counts, and positions at or past 10, read nothing.
    const Case cases[] = {
        {0, 10, "HEADmemory"}, {2, 4, "ADme"}, {4, 3, "mem"}, {8, 5, "ry"},
        {10, 1, ""},           {12, 1, ""},    {-1, 3, ""},   {0, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAt(c.position, c.count), c.expected) << c.position << "+" << c.count;
}

TEST_F(ShiftedStream, ReadAdvancesThePosition) {
    EXPECT_EQ(ReadAt(1, 5), "EADme");
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(ReadAt(9, 4), "y");
    EXPECT_EQ(stream.Position(), 10);
}

TEST_F(ShiftedStream, WriteIsClippedToTheFixedSize) {
    // From 2, "xy" fills header bytes 2-3 and "zw" crosses into memory bytes 0-1.
    stream.SetPosition(2);
    EXPECT_EQ(stream.Write("xyzw", 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 4), "HExy");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 6), "zwmory");

    stream.SetPosition(8);
    // Only 10-8=2 bytes fit. At 10, Write reports 0 while WriteBuffer raises.
    EXPECT_EQ(stream.Write("123", 3), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 6), "zwmo12");
    EXPECT_EQ(stream.Write("4", 1), 0);
    EXPECT_THROW(stream.WriteBuffer("5", 1), EWriteError);
}

TEST_F(ShiftedStream, SeekOrigins) {
    EXPECT_EQ(stream.Seek(3, soFromBeginning), 3);
    EXPECT_EQ(stream.Seek(2, soFromCurrent), 5);
    // soFromEnd adds the offset to the size, so -1 gives 10-1=9.
    EXPECT_EQ(stream.Seek(-1, soFromEnd), 9);
    EXPECT_EQ(stream.Seek(5, soFromEnd), 15);  // no range check
    EXPECT_EQ(stream.Size(), 10);
}
