#pragma once

#include <array>

#include "terminal/pane_stream.h"

namespace tessaron {

/// `data` as it goes on the wire, with every 0xFF doubled.
std::string telnet_escape(std::string_view data);

/// The window-size report (RFC 1073). Each side is held to the 16 bits that it has.
std::string telnet_naws(TerminalSize size);

/// The client's side of telnet's option negotiation (RFC 854), apart from any connection. It agrees to suppressing
/// go-ahead, to the server's echo, and to telling its terminal type and window size; it refuses all else.
///
/// Each option has a state on either side, as in RFC 1143, so that only a change is answered: a request for what is
/// already in force, or the answer to our own request, gets no reply, and a refusal is not repeated until the server
/// has taken note of it. Two ends that answer every request would otherwise echo each other without end.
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
    enum class Stance : uint8_t { no, yes, want_no, want_yes };
    struct Side {
        Stance stance = Stance::no;
        bool refused = false;  ///< Until the server says that it will not, or asks us not to.
    };

    std::string answer(char option);
    std::string settle(Side& side, char option, bool wants_on, bool agrees, bool is_ours);
    std::string answer_subnegotiation() const;

    std::string term_type_;
    TerminalSize size_;
    State state_ = State::data;
    char verb_ = 0;
    std::string subnegotiation_;
    /// The size is offered unasked, so reports go out until the server has been heard from.
    bool has_heard_ = false;
    std::array<Side, 256> ours_{};    ///< What we do: the server's DO and DONT.
    std::array<Side, 256> theirs_{};  ///< What the server does: its WILL and WONT.
};

}  // namespace tessaron
