#pragma once

#include <exception>
#include <string>

// The error classes every library of the program raises; each library derives its own from
// Exception so that the general error handler can show any of them.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

  private:
    std::string message_;
};

class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

class EOutOfResources : public Exception {
  public:
    using Exception::Exception;
};

class EOutOfMemory : public Exception {
  public:
    EOutOfMemory() : Exception("Out of memory") {}
    using Exception::Exception;
};

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};

class EReadError : public EStreamError {
  public:
    EReadError() : EStreamError("Stream read error") {}
};

class EWriteError : public EStreamError {
  public:
    EWriteError() : EStreamError("Stream write error") {}
};

class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A broken internal invariant: "message (unit, line 行)".
class EAssertionFailed : public Exception {
  public:
    EAssertionFailed(const std::string& message, const std::string& unit, int line);
};

#define ZD_ASSERT(condition, message)                              \
    do {                                                           \
        if (!(condition))                                          \
            throw EAssertionFailed((message), __FILE__, __LINE__); \
    } while (false)

// printf-style formatting of messages that carry a value ("%s に書き込めません").
std::string Format(const char* pattern, const std::string& argument);
