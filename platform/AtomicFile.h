#pragma once

#include <string>

#include "Streams.h"

// A file written whole or not at all: the bytes go to a temporary file beside the target, and
// Commit renames it over the target. Without a Commit (an error on the way) the temporary file
// is removed and an existing target stays as it was.
class TAtomicFileStream : public TFileStream {
  public:
    // Raises EInOutError naming the target when its folder takes no new file.
    explicit TAtomicFileStream(const std::string& fileName);
    ~TAtomicFileStream() override;

    std::string ClassName() const override { return "TAtomicFileStream"; }
    // Raises EInOutError naming the target when the bytes cannot all be stored or renamed.
    void Commit();

  private:
    TAtomicFileStream(const std::string& fileName, std::string temporary);

    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};
