/*
 * Keeps running totals for the staged percentage model. Stage closes the previous stage by adding
 * its span to done_ and carves the next span from what is left. Step maps a position or count into
 * that span and reports only percents that are higher than the last one.
 */
#include "ZdProgress.h"

void TZdProgress::Reset() {
    done_ = 0;
    last_ = 0;
    span_ = 0;
    left_ = 99;
}

void TZdProgress::Stage(int mode, int64_t total, int percent, int64_t start) {
    done_ += span_;
    last_ = done_;
    left_ -= span_;
    mode_ = mode;
    total_ = total > 0 ? total : 1;
    start_ = start;
    // With 99 left, a stage at 30 % gets 30 × 99 / 100 = 29. A following stage at 50 % then gets
    // 50 × 70 / 100 = 35.
    span_ = percent >= 1 && percent <= 99 ? percent * left_ / 100 : left_;
}

int TZdProgress::Step(int64_t count, int64_t position, bool clamp) {
    int64_t increment;
    if (mode_ == 0)
        increment = (position - start_) * span_ / total_;
    else if (clamp && count >= total_)
        increment = span_;
    else
        increment = count * span_ / total_;
    if (done_ + increment <= last_)
        return -1;
    last_ = static_cast<int>(done_ + increment);
    return last_;
}
