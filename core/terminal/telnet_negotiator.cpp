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
    for (const char offered : {suppress_go_ahead, terminal_type, naws})
        ours_[uint8_t(offered)].stance = Stance::want_yes;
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
    const Stance naws_stance = ours_[uint8_t(naws)].stance;
    return naws_stance == Stance::yes || (naws_stance == Stance::want_yes && !has_heard_) ? telnet_naws(size) : "";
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
            if (byte == end_subnegotiation) {
                output.replies += answer_subnegotiation();
                return State::data;
            }
            // Any other command means the server forgot its SE: the subnegotiation is over, the command is not.
            return after_command(byte, output);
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
    const bool is_ours = verb_ == do_ || verb_ == dont;
    const bool wants_on = verb_ == do_ || verb_ == will;
    const bool agrees = is_ours ? option == suppress_go_ahead || option == terminal_type || option == naws
                                : option == suppress_go_ahead || option == echo;
    Side& side = (is_ours ? ours_ : theirs_)[uint8_t(option)];
    const bool was_on = side.stance == Stance::yes;
    std::string reply = settle(side, option, wants_on, agrees, is_ours);
    // The size follows each time the server takes the report up, whoever asked first.
    if (is_ours && option == naws && !was_on && side.stance == Stance::yes) reply += telnet_naws(size_);
    return reply;
}

/// One step of RFC 1143's state machine, for a side on which we never change our mind of our own accord.
std::string TelnetNegotiator::settle(Side& side, char option, bool wants_on, bool agrees, bool is_ours) {
    const char yes = is_ours ? will : do_;
    const char no = is_ours ? wont : dont;
    if (!wants_on) side.refused = false;
    switch (side.stance) {
        case Stance::no:
            if (!wants_on) return "";
            if (agrees) {
                side.stance = Stance::yes;
                return {iac, yes, option};
            }
            return std::exchange(side.refused, true) ? "" : std::string{iac, no, option};
        case Stance::yes:
            if (wants_on) return "";
            side.stance = Stance::no;
            return {iac, no, option};
        case Stance::want_no: side.stance = Stance::no; return "";
        case Stance::want_yes: side.stance = wants_on ? Stance::yes : Stance::no; return "";
    }
    std::unreachable();
}

std::string TelnetNegotiator::answer_subnegotiation() const {
    if (!subnegotiation_.starts_with(std::string{terminal_type, type_send})) return "";
    return subnegotiation(terminal_type, type_is + term_type_);
}

}  // namespace tessaron
