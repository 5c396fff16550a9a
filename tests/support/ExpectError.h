#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Exceptions.h"

// Runs action and expects an exception of class E with exactly the message.
template <typename E>
void ExpectError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    } catch (const Exception& e) {
        ADD_FAILURE() << "another error class: " << e.Message();
    }
}
