/*
 * Assign refuses null and otherwise asks the source to AssignTo this; the base AssignTo always
 * refuses with EConvertError.
 */
#include "Classes.h"

void TPersistent::Assign(const TPersistent* source) {
    if (source == nullptr)
        throw EConvertError("Cannot assign a nil to a " + ClassName());
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const {
    const std::string target = dest != nullptr ? dest->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + target);
}
