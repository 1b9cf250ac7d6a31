// The Language Server Protocol's base layer: messages on a byte stream, each a header block
// (Content-Length: N, other headers ignored, an empty line) followed by N bytes of JSON.
#pragma once

#include <cstddef>
#include <string>

namespace velkaro::lsp {

class MessageReader {
  public:
    // The largest body taken; a longer one is refused as malformed framing.
    static constexpr size_t MaxBody = size_t{64} << 20;
    static constexpr size_t MaxHeaderLine = 8192;

    explicit MessageReader(int fd) : fd_(fd) {}

    enum class Status { Message, Malformed, End };
    // The next message's body (Message), or why the header block before it was unusable
    // (Malformed: the reader goes on with the next block), or End when the stream has ended.
    Status Next(std::string& body, std::string& problem);
    // Whether more input is waiting already (read, or on the stream without blocking).
    bool Pending();

  private:
    enum class Line { Read, TooLong, End };
    Line ReadLine(std::string& line);
    bool Fill(); // reads more of the stream; false at its end or on a failure

    int fd_;
    std::string buffer_;
    size_t start_ = 0; // the unread bytes are buffer_[start_, size)
};

// Writes one message with its header; false when the stream is gone.
bool WriteMessage(int fd, const std::string& body);

} // namespace velkaro::lsp
