#pragma once

#include <cstdint>

// The percentage model the codec's readers and writers share. A load or save is a series of
// stages; each stage gets a share of the percent not yet given out and reports within it,
// either by bytes read (mode 0) or by a count the caller passes (mode 1). Positions and
// products are 64-bit, so files and pictures of any size report sane figures.
class TZdProgress {
  public:
    void Reset();
    // Total is the stage's 100 % mark (a byte size in mode 0, with start the byte position
    // where the stage begins); percent 1..99 takes that share of what is left, any other value
    // all of it.
    void Stage(int mode, int64_t total, int percent, int64_t start);
    // The percent to report for this step, or -1 when it adds nothing new. In mode 0 the step
    // is measured by position; in mode 1 by count, clamped to the stage's end when clamp is set.
    int Step(int64_t count, int64_t position, bool clamp);

  private:
    int done_ = 0;
    int last_ = 0;
    int span_ = 0;
    int left_ = 99;
    int64_t total_ = 1;
    int mode_ = 0;
    int64_t start_ = 0;
};
