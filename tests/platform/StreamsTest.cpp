/*
 * ReadBuffer throws EReadError when fewer bytes remain than asked for, while Read from the same
 * position returns the two bytes that are there.
 */
#include <gtest/gtest.h>

#include "Streams.h"

TEST(MemoryStream, ReadBufferPastTheEndRaisesReadError) {
    TMemoryStream stream;
    const char bytes[] = "abc";
    stream.WriteBuffer(bytes, 3);
    stream.SetPosition(1);
    char out[4] = {};
    EXPECT_THROW(stream.ReadBuffer(out, 3), EReadError);
    stream.SetPosition(1);
    EXPECT_EQ(stream.Read(out, 3), 2);
    EXPECT_STREQ(out, "bc");
}
