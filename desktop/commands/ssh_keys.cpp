#include "base/async.h"
#include "commands/commands.h"
#include "session/core.h"
#include "session/session_registry.h"
#include "ssh/keys/deploy.h"
#include "ssh/keys/key_store.h"

namespace tessaron {
namespace {

ssh::KeyFolders key_folders(App& app) {
    return ssh::KeyFolders::of(app.core().storage().data_dir);
}

}  // namespace

void add_ssh_key_commands(CommandTable& table) {
    table.add("list_ssh_keys", vault_guard,
              [](App& app) { return blocking([&app] { return ssh::list_ssh_key_files(key_folders(app)); }); });

    table.add("generate_ssh_key", {"req"}, vault_guard, [](App& app, ssh::GenerateKeyRequest request) {
        return blocking([&app, request] { return ssh::generate_key_pair(key_folders(app), request); });
    });

    table.add("delete_ssh_key", {"path"}, vault_guard, [](App& app, std::string path) {
        return blocking([&app, path] { return ssh::delete_key_file(key_folders(app), path); });
    });

    table.add("deploy_ssh_key", {"sessionId", "publicKey"}, vault_guard,
              [](App& app, std::string session_id, std::string public_key) -> Task<void> {
                  std::string command = CO_TRY(ssh::build_deploy_command(public_key));
                  const SshSessionPtr session = CO_TRY(app.core().sessions().get_ssh_session(session_id));
                  co_return co_await ssh::run_deploy_command(session->connection(), std::move(command));
              });
}

}  // namespace tessaron
