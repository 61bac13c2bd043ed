#pragma once

#include <optional>
#include <vector>

#include "crypto/secret.h"

// The user's key files. Everything here blocks.

namespace tessaron::ssh {

struct SshKeyInfo {
    std::string name;
    std::string path;
    std::string public_key_path;  ///< Empty when there is no such file.
    std::string algorithm;
    std::string fingerprint;
    std::string public_key;
    bool encrypted = false;
    bool managed = false;
    int64_t created_at = 0;

    void keys(auto& key) {
        key("id", path);
        key("name", name);
        key("path", path);
        key("publicKeyPath", public_key_path);
        key("algorithm", algorithm);
        key("fingerprint", fingerprint);
        key("publicKey", public_key);
        key("encrypted", encrypted);
        key("managed", managed);
        key("createdAt", created_at);
    }
};

struct GenerateKeyRequest {
    std::string name;
    std::string algorithm;
    std::optional<Secret> passphrase;
    std::optional<std::string> comment;
    std::optional<bool> save_to_ssh_dir;

    void keys(auto& key) {
        key("name", name, json::required);
        key("algorithm", algorithm, json::required);
        key("passphrase", passphrase);
        key("comment", comment);
        key("saveToSshDir", save_to_ssh_dir);
    }
};

struct KeyFolders {
    Path managed;
    std::optional<Path> user;

    /// "keys" in the data folder, and the user's ".ssh".
    static KeyFolders of(const Path& data_dir);
};

/// Managed keys first, then the newest first. What cannot be read is left out.
std::vector<SshKeyInfo> list_ssh_key_files(const KeyFolders& folders);

/// Managed keys first, then the newest, then by name without regard to case. Otherwise in the order of the listing.
void order_ssh_keys(std::vector<SshKeyInfo>& keys);

/// Writes the private key, for its owner alone, and its ".pub". Never replaces a file, and never leaves half a pair.
Result<SshKeyInfo> generate_key_pair(const KeyFolders& folders, const GenerateKeyRequest& request);

/// Deletes a key and its ".pub", but nothing outside the folders and none of OpenSSH's own files.
Result<void> delete_key_file(const KeyFolders& folders, std::string_view path);

}  // namespace tessaron::ssh
