#pragma once

#include "terminal/pane_stream.h"

namespace tessaron {

/// `data` as it goes on the wire, with every 0xFF doubled.
std::string telnet_escape(std::string_view data);

/// The window-size report (RFC 1073). Each side is held to the 16 bits that it has.
std::string telnet_naws(TerminalSize size);

/// The client's side of telnet's option negotiation (RFC 854), apart from any connection. It agrees to suppressing
/// go-ahead, to the server's echo, and to telling its terminal type and window size; it refuses all else.
class TelnetNegotiator {
public:
    struct Output {
        std::string data;     ///< For the terminal.
        std::string replies;  ///< For the server.
    };

    explicit TelnetNegotiator(std::string term_type) : term_type_(std::move(term_type)) {}

    /// What the client says first.
    std::string opening(TerminalSize size);
    /// Takes the server's bytes, which may be cut anywhere.
    Output feed(std::string_view bytes);
    /// Notes the size, and gives its report when the server wants one.
    std::string resize(TerminalSize size);

private:
    enum class State { data, command, option, subnegotiation, subnegotiation_command };

    State step(char byte, Output& output);
    State after_command(char command, Output& output);
    State in_subnegotiation(char byte);
    std::string answer(char option);
    std::string answer_subnegotiation() const;

    std::string term_type_;
    TerminalSize size_;
    State state_ = State::data;
    char verb_ = 0;
    std::string subnegotiation_;
    /// The size is offered unasked, so reports go out until the server has been heard from.
    bool has_heard_ = false;
    bool naws_enabled_ = false;
};

}  // namespace tessaron
