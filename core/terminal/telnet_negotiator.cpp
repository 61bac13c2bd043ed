#include "terminal/telnet_negotiator.h"

#include "base/text.h"

namespace tessaron {
namespace {

constexpr char iac = '\xFF';
constexpr char dont = '\xFE';
constexpr char do_ = '\xFD';
constexpr char wont = '\xFC';
constexpr char will = '\xFB';
constexpr char begin_subnegotiation = '\xFA';
constexpr char end_subnegotiation = '\xF0';

constexpr char echo = 1;
constexpr char suppress_go_ahead = 3;
constexpr char terminal_type = 24;
constexpr char naws = 31;
constexpr char type_is = 0;
constexpr char type_send = 1;

constexpr size_t subnegotiation_limit = 1024;

std::string subnegotiation(char option, std::string_view content) {
    return std::string{iac, begin_subnegotiation, option} + telnet_escape(content) + iac + end_subnegotiation;
}

}  // namespace

std::string telnet_escape(std::string_view data) {
    return replace_all(data, "\xFF", "\xFF\xFF");
}

std::string telnet_naws(TerminalSize size) {
    std::string sides;
    for (const uint32_t side : {std::min(size.cols, 0xFFFFU), std::min(size.rows, 0xFFFFU)}) {
        sides += {static_cast<char>(side >> 8), static_cast<char>(side)};
    }
    return subnegotiation(naws, sides);
}

std::string TelnetNegotiator::opening(TerminalSize size) {
    size_ = size;
    return std::string{iac, will, suppress_go_ahead, iac, will, terminal_type, iac, will, naws} + telnet_naws(size_);
}

TelnetNegotiator::Output TelnetNegotiator::feed(std::string_view bytes) {
    has_heard_ = true;
    Output output;
    for (const char byte : bytes) state_ = step(byte, output);
    return output;
}

std::string TelnetNegotiator::resize(TerminalSize size) {
    size_ = size;
    return naws_enabled_ || !has_heard_ ? telnet_naws(size) : "";
}

TelnetNegotiator::State TelnetNegotiator::step(char byte, Output& output) {
    switch (state_) {
        case State::data:
            if (byte == iac) return State::command;
            output.data += byte;
            return State::data;
        case State::command: return after_command(byte, output);
        case State::option: output.replies += answer(byte); return State::data;
        case State::subnegotiation: return byte == iac ? State::subnegotiation_command : in_subnegotiation(byte);
        case State::subnegotiation_command:
            if (byte == iac) return in_subnegotiation(byte);
            if (byte == end_subnegotiation) output.replies += answer_subnegotiation();
            return State::data;
    }
    std::unreachable();
}

TelnetNegotiator::State TelnetNegotiator::after_command(char command, Output& output) {
    switch (command) {
        case will:
        case wont:
        case do_:
        case dont: verb_ = command; return State::option;
        case begin_subnegotiation: subnegotiation_.clear(); return State::subnegotiation;
        case iac: output.data += iac; return State::data;
        default: return State::data;
    }
}

TelnetNegotiator::State TelnetNegotiator::in_subnegotiation(char byte) {
    if (subnegotiation_.size() < subnegotiation_limit) subnegotiation_ += byte;
    return State::subnegotiation;
}

std::string TelnetNegotiator::answer(char option) {
    if (option == naws && (verb_ == do_ || verb_ == dont)) {
        naws_enabled_ = verb_ == do_;
        return naws_enabled_ ? std::string{iac, will, naws} + telnet_naws(size_) : "";
    }
    if (verb_ == do_) return {iac, option == suppress_go_ahead || option == terminal_type ? will : wont, option};
    if (verb_ == will) return {iac, option == suppress_go_ahead || option == echo ? do_ : dont, option};
    return "";
}

std::string TelnetNegotiator::answer_subnegotiation() const {
    if (!subnegotiation_.starts_with(std::string{terminal_type, type_send})) return "";
    return subnegotiation(terminal_type, type_is + term_type_);
}

}  // namespace tessaron
