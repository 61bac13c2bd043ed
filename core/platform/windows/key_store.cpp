#include "platform/key_store.h"

#include "platform/windows/win32.h"
#include "platform/wipe.h"

#include <dpapi.h>

namespace tessaron::platform {
namespace {

/// Protects or unprotects, for this user alone and without any dialog.
std::expected<std::string, KeyStoreError> convert(auto call, std::string_view bytes) {
    if (bytes.size() > MAXDWORD) return std::unexpected(KeyStoreError::refused);
    DATA_BLOB input{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
    DATA_BLOB output{};
    const BOOL converted = call(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    const windows::LocalMemory owned(converted ? output.pbData : nullptr);
    if (!owned || output.cbData == 0) return std::unexpected(KeyStoreError::refused);
    std::string result(reinterpret_cast<const char*>(output.pbData), output.cbData);
    wipe(output.pbData, output.cbData);
    return result;
}

}  // namespace

KeyStoreKind key_store_kind() {
    return KeyStoreKind::dpapi;
}

std::expected<std::string, KeyStoreError> protect_secret(std::string_view secret, std::string_view /*label*/,
                                                         std::chrono::milliseconds /*limit*/) {
    return convert(::CryptProtectData, secret);
}

std::expected<std::string, KeyStoreError> recover_secret(std::string_view ticket, std::chrono::milliseconds /*limit*/) {
    return convert(::CryptUnprotectData, ticket);
}

void discard_secret(std::string_view /*ticket*/, std::chrono::milliseconds /*limit*/) {
    // The system keeps nothing: the ticket is all there is.
}

}  // namespace tessaron::platform
