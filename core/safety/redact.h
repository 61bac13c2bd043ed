#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Replaces secrets in free text by markers that begin with "[REDACTED". Time is linear in the text's length, and text
// without secrets comes back byte for byte.

namespace tessaron {

/// For logs and reports: private-key blocks, bearer tokens, credentials in URLs and the values of secret-named keys.
std::string diagnostics_redact(std::string_view text);

/// For what goes to an agent, an AI service or a recording: the above, and database URIs, access keys and tokens of a
/// known form, the usual secret variables and JSON Web Tokens.
std::string redact_secrets(std::string_view text);

/// Whether a text holds a secret of a known form: a private key, a key or token of a common service, a password hash,
/// credentials in a URL, or a value given to a secret-named key as a settings file or a shell's environment gives it.
/// More is counted here than hidden above, for what it decides is only whether somebody is asked.
bool holds_secret_form(std::string_view text);

/// Replaces each of `secrets` wherever it appears, and each line of one that spans lines, as a key does: a secret that
/// the program keeps is hidden whatever its form. Those too short to be told from ordinary words are left to the forms.
std::string mask_known_secrets(std::string_view text, std::span<const std::string_view> secrets);

/// Whether bytes start as a private key or a key store in binary form does: a sequence whose first member is a small
/// version number, as in a bare, RSA, EC or PKCS #12 key, or a password-based scheme, as in an encrypted one; an
/// OpenPGP secret key's packet; an encrypted repository's key file. Certificates, requests and signatures begin
/// otherwise.
bool is_binary_private_key(std::string_view bytes);

/// The values that the forms find in a text, up to `most` of them: what a redaction of it hides, so that the same value
/// can be masked where it stands without the words that tell it is a secret, as in a title cut from a command.
std::vector<std::string> secret_values(std::string_view text, size_t most);

/// Whether a line of output may give its secret on the lines that follow it, as `password: |`, `- name: DB_PASSWORD`,
/// `<password>`, `--password \` and `<<EOF` do: a stream redacted a line at a time holds it for the next.
bool may_continue_secret(std::string_view line);

struct RedactedText {
    std::string text;
    size_t count = 0;  ///< the markers that were added
};
RedactedText redact_secrets_counted(std::string_view text);

}  // namespace tessaron
