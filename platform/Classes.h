#pragma once

#include <string>

#include "Exceptions.h"

class TObject {
  public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const = 0;
};

// Objects that can take their content from another object. Assign lets the source try AssignTo
// when it does not know the source's kind itself; when neither side knows the other, the
// assignment is refused with EConvertError.
class TPersistent : public TObject {
  public:
    virtual void Assign(const TPersistent* source);
    virtual void AssignTo(TPersistent* dest) const;
};
