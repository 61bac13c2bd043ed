// The secret redactors, on any output.

#include "base/utf8.h"
#include "fuzz/target.h"
#include "safety/redact.h"

void tessaron::fuzz(std::string_view input) {
    for (const auto redact : {diagnostics_redact, redact_secrets}) {
        const std::string redacted = redact(input);
        // Text may change only where a marker shows it.
        require(redacted == input || redacted.contains("[REDACTED"));
        // Input that is not UTF-8 to begin with may stay so.
        require(is_utf8(redacted) || !is_utf8(input));
    }
    require(redact_secrets_counted(input).count <= input.size());
}
