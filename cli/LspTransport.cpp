#include "cli/LspTransport.h"

#include <cerrno>
#include <charconv>
#include <poll.h>
#include <unistd.h>

namespace velkaro::lsp {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

bool MessageReader::Fill() {
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > (size_t{1} << 20)) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    char block[65536];
    for (;;) {
        const ssize_t n = read(fd_, block, sizeof block);
        if (n > 0) {
            buffer_.append(block, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool MessageReader::Pending() {
    if (start_ < buffer_.size()) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

// One header line without its line end (CR LF, or a plain LF as some clients send). Of a line
// too long for a header only its end is kept: a header glued to a message cut short is there.
MessageReader::Line MessageReader::ReadLine(std::string& line) {
    constexpr size_t Kept = 64;
    std::string tail;   // the end of what was dropped of a line too long
    bool tooLong = false;
    size_t scanned = 0; // bytes after start_ known to hold no line end (Fill may move start_)
    for (;;) {
        const size_t end = buffer_.find('\n', start_ + scanned);
        if (end != std::string::npos) {
            line = tail;
            line.append(buffer_, start_, end - start_);
            start_ = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > MaxHeaderLine) tooLong = true;
            if (tooLong && line.size() > Kept) line.erase(0, line.size() - Kept);
            return tooLong ? Line::TooLong : Line::Read;
        }
        if (buffer_.size() - start_ > MaxHeaderLine) {
            tooLong = true;
            tail.assign(buffer_, buffer_.size() - Kept, Kept);
            start_ = buffer_.size();
        }
        scanned = buffer_.size() - start_;
        if (!Fill()) return Line::End;
    }
}

MessageReader::Status MessageReader::Next(std::string& body, std::string& problem) {
    bool seen = false;       // any header line of this block
    bool hasLength = false;  // a usable Content-Length
    size_t length = 0;
    problem.clear();
    std::string line;
    for (;;) {
        const Line read = ReadLine(line);
        if (read == Line::End) return Status::End;
        if (read == Line::TooLong)
            problem = "a header line longer than " + std::to_string(MaxHeaderLine) + " bytes";
        if (line.empty() && read == Line::Read) {
            if (!seen) continue; // blank lines between messages
            break;
        }
        seen = true;
        // The last Content-Length of the line: a header glued to the end of a message that was
        // cut short is found too.
        const std::string lower = Lower(line);
        const std::string key = "content-length";
        const size_t at = lower.rfind(key);
        const size_t colon = at == std::string::npos ? at : line.find(':', at + key.size());
        if (colon == std::string::npos ||
            !Trimmed(line.substr(at + key.size(), colon - at - key.size())).empty()) {
            if (line.find(':') == std::string::npos && read == Line::Read)
                problem = "a header line without ':'";
            continue;
        }
        const std::string value = Trimmed(line.substr(colon + 1));
        size_t n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size()) {
            problem = "Content-Length is not a number: " + value.substr(0, 40);
            hasLength = false;
        } else if (n > MaxBody) {
            problem = "Content-Length " + value + " is more than " + std::to_string(MaxBody) +
                      " bytes";
            hasLength = false;
        } else {
            length = n;
            hasLength = true;
            problem.clear();
        }
    }
    if (!hasLength) {
        if (problem.empty()) problem = "a header block without Content-Length";
        return Status::Malformed;
    }
    while (buffer_.size() - start_ < length)
        if (!Fill()) return Status::End;
    body.assign(buffer_, start_, length);
    start_ += length;
    return Status::Message;
}

bool WriteMessage(int fd, const std::string& body) {
    const std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const char* p = message.data();
    size_t left = message.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace velkaro::lsp
