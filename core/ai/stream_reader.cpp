#include "ai/stream_reader.h"

#include "ai/reply_text.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::ai {

Result<void> StreamReader::feed(std::string_view bytes) {
    // A long reply comes in thousands of events a second: what one piece of the body holds is passed on at once.
    const auto pass_on = [this, from = text_.size()] {
        if (text_.size() > from) on_delta_(std::string_view(text_).substr(from));
    };
    while (const auto cut = split_once(bytes, "\n")) {
        const std::string line = utf8_lossy(std::exchange(unfinished_line_, {}).append(cut->first));
        if (auto read = read_line(trim(line)); !read) {
            pass_on();
            return read;
        }
        bytes = cut->second;
    }
    unfinished_line_ += bytes;
    pass_on();
    return ok();
}

Result<void> StreamReader::read_line(std::string_view line) {
    if (line.empty()) in_error_event_ = false;
    const auto field = split_once(line, ":");
    if (!field) return ok();
    if (field->first == "event") in_error_event_ = trim(field->second) == "error";
    return field->first == "data" ? read_data(trim(field->second)) : ok();
}

Result<void> StreamReader::read_data(std::string_view data) {
    const json::Value event = json::parse(data).value_or(nullptr);  // "[DONE]" is no JSON, and so says nothing
    if (const auto error = reported_error(event)) return fail("{}", *error);
    if (in_error_event_) return fail("{}", data);

    const std::string delta = parse_ai_stream_event(kind_, event);
    if (delta.empty()) return ok();
    text_ += delta;
    return ok();
}

}  // namespace tessaron::ai
