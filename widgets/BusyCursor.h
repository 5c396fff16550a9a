#pragma once

#include <QApplication>

// Shows the busy cursor over the program's windows for one scope: opening, zooming and cutting
// out a large picture take a moment during which the windows do not answer.
class TBusyCursor {
  public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
