#include "safety/subcommands.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"

namespace tessaron {
namespace {

using enum McpRiskLevel;
using Words = std::span<const std::string>;

constexpr std::string_view changes_reason = "检测到会变更系统或服务状态的子命令 ({name} {sub})";
constexpr std::string_view installs_reason = "检测到从文件或网址安装软件包，将以 root 执行其安装脚本 ({name})";

/// A program whose first operand is its subcommand.
struct Table {
    std::string_view programs;
    /// Options before the subcommand that take the next word.
    std::string_view value_options;
    /// The subcommands that only read or are ordinary work; any other is high.
    std::string_view unasked;
};

constexpr Table tables[] = {
    {"git", "-C -c --git-dir --work-tree --namespace --config-env --exec-path --super-prefix",
     "status log diff show blame annotate grep ls-files ls-tree ls-remote cat-file rev-parse rev-list describe push "
     "shortlog whatchanged version help fetch pull clone init add commit mv stash branch tag checkout switch merge "
     "rebase cherry-pick revert remote config submodule worktree reflog count-objects fsck check-ignore check-attr "
     "for-each-ref name-rev merge-base show-ref show-branch diff-tree diff-files diff-index archive format-patch apply "
     "am notes bisect range-diff var verify-commit verify-tag cherry gc reset bundle"},
    {"apt apt-get aptitude", "-o -c -t --option --config-file --target-release",
     "list search show showsrc policy depends rdepends changelog download source update upgrade full-upgrade "
     "dist-upgrade safe-upgrade install reinstall check clean autoclean build-dep satisfy help madison why why-not "
     "versions"},
    {"dnf yum microdnf tdnf dnf5", "-c --config --setopt --releasever --repo --repoid --enablerepo --disablerepo",
     "list info search provides whatprovides repolist repoinfo check-update check history deplist repoquery makecache "
     "help version updateinfo install upgrade update upgrade-minimal group module clean download advisory"},
    {"zypper", "-c --config -r --repo",
     "se search if info lr repos ls services pa packages pt patterns wp what-provides lu list-updates lp list-patches "
     "ps in install up update ref refresh dup dist-upgrade patch pchk patch-check"},
    {"apk", "-X --repository -p --root", "info list search policy stats dot update add upgrade version fetch audit"},
    {"snap", "", "list info find version connections changes change tasks services logs refresh install"},
    {"flatpak", "", "list info search remotes remote-ls history ps install update"},
    {"brew", "", "list ls info search outdated deps uses leaves config doctor install upgrade update fetch home desc"},
    {"pip pip3 pipx", "--python --log --proxy --cert --cache-dir",
     "list show freeze check search download help config index inspect debug cache install wheel hash"},
    {"npm pnpm yarn", "--prefix -C --dir --cwd",
     "ls list ll la view info v show search outdated audit ci install i add run run-script test t start build help "
     "doctor config whoami ping prefix root bin fund explain why pack version"},
    {"gem", "", "list search query specification contents environment which help info outdated install update fetch"},
    {"terraform tofu terragrunt", "",
     "plan show validate fmt init version providers output graph state workspace get login metadata"},
    {"pulumi", "-C --cwd -s --stack", "preview stack whoami about version config logs plugin login"},
    {"helm", "-n --namespace --kube-context --kubeconfig",
     "list ls status get history show inspect search repo template lint version env dependency dep pull fetch verify "
     "plugin package completion"},
    {"etcdctl", "--endpoints --user --password --cacert --cert --key",
     "get endpoint member version watch alarm check user role snapshot lease"},
    {"kubectl oc", "-n --namespace --context --kubeconfig --cluster --user -s --server -l",
     "get describe logs log top explain api-resources api-versions version cluster-info config auth diff events wait "
     "completion plugin rollout kustomize"},
    {"systemctl", "-H --host -M --machine -t --type -p --property --state -n --lines -o --output --root",
     "status show cat list-units list-unit-files list-sockets list-timers list-jobs list-dependencies "
     "list-automounts list-paths list-machines is-active is-enabled is-failed is-system-running help get-default "
     "show-environment daemon-reload start"},
    {"tmux tmate", "-L -S -T",
     "ls list-sessions lsc list-clients lsw list-windows lsp list-panes lsb list-buffers lsk list-keys lscm "
     "list-commands show-options show showw show-window-options show-environment showenv show-messages showmsgs "
     "show-hooks capture-pane capturep has-session has info server-info showb show-buffer display-message display "
     "attach attach-session at a new new-session neww new-window split-window splitw select-window selectw "
     "select-pane selectp detach detach-client"},
};

/// Options and operands that make an unasked subcommand change what it manages.
struct Refinement {
    std::string_view programs;
    std::string_view subcommands;
    /// Options: a long one also with `=value`, a two-character one also in a cluster of letters.
    std::string_view options;
    /// Operands, among the first two after the subcommand.
    std::string_view operands = "";
    /// An operand that starts with one of these characters.
    std::string_view operand_starts = "";
};

constexpr Refinement refinements[] = {
    {"git", "push", "--delete -d --mirror --force -f --force-with-lease --force-if-includes --prune", "", ":+"},
    {"git", "branch", "-d -D --delete -m -M --move -c -C --copy -f --force --edit-description"},
    {"git", "tag", "-d --delete -f --force"},
    {"git", "checkout", "-f --force -B --overwrite-ignore --", ". :/"},
    {"git", "switch", "--discard-changes -f --force -C --force-create"},
    {"git", "stash", "", "drop clear"},
    {"git", "worktree", "--force -f", "remove prune move repair"},
    {"git", "reflog", "", "expire delete"},
    {"git", "remote", "", "remove rm set-url prune rename set-head set-branches"},
    {"git", "reset", "--hard --merge --keep"},
    // A diff driver or a tool that the repository's settings name runs as a program.
    {"git", "diff show log whatchanged", "--ext-diff --extcmd"},
    {"git", "gc", "--prune"},
    {"git", "submodule", "--force -f", "deinit"},
    {"git", "notes", "", "remove prune"},
    {"git", "config", "--unset --unset-all --add --replace-all --rename-section --remove-section -e --edit",
     "set unset rename-section remove-section edit"},
    {"dnf yum microdnf tdnf dnf5", "history", "", "undo rollback redo"},
    {"dnf yum microdnf tdnf dnf5", "group module", "", "remove erase reset disable"},
    {"apk", "add", "--allow-untrusted"},
    {"snap", "install", "--dangerous --devmode --jailmode"},
    {"pip pip3 pipx", "cache", "", "purge remove"},
    {"pip pip3 pipx", "config", "", "set unset edit"},
    {"npm pnpm yarn", "config", "", "set delete edit rm"},
    {"npm pnpm yarn", "cache", "", "clean rm"},
    {"terraform tofu terragrunt", "state", "", "rm mv push replace-provider"},
    {"terraform tofu terragrunt", "workspace", "", "delete"},
    {"pulumi", "stack", "", "rm"},
    {"pulumi", "plugin", "", "rm"},
    {"helm", "repo", "", "remove rm"},
    {"helm", "plugin", "", "uninstall remove rm"},
    {"etcdctl", "member", "", "remove add update promote"},
    {"etcdctl", "alarm", "", "disarm"},
    {"etcdctl", "user role", "", "add delete grant-role revoke-role grant revoke passwd"},
    {"etcdctl", "lease", "", "grant revoke keep-alive"},
    {"etcdctl", "snapshot", "", "restore"},
    {"kubectl oc", "rollout", "", "restart undo pause resume"},
    {"kubectl oc", "config", "",
     "set set-context set-cluster set-credentials delete-context delete-cluster delete-user unset rename-context"},
};

/// Subcommands that install what their operands name, which may be a package file or an address.
constexpr std::pair<std::string_view, std::string_view> installers[] = {
    {"apt apt-get aptitude", "install reinstall satisfy build-dep"},
    {"dnf yum microdnf tdnf dnf5", "install upgrade update"},
    {"zypper", "in install"},
    {"apk", "add"},
    {"snap", "install"},
    {"flatpak", "install"},
    {"brew", "install"},
    {"pip pip3 pipx", "install"},
    {"npm pnpm yarn", "install i add"},
    {"gem", "install"},
    {"helm", "install upgrade"},
};

bool gives_option(std::string_view word, std::string_view option) {
    if (word == option) return true;
    if (option.starts_with("--")) return word.starts_with(option) && word.substr(option.size()).starts_with('=');
    // A short one in a cluster such as -fd, or with its value attached.
    return option.size() == 2 && word.size() > 2 && word[0] == '-' && word[1] != '-' && word.contains(option[1]);
}

/// A package file or an address rather than a package's name.
bool names_a_file(std::string_view operand) {
    if (operand.starts_with('-') || operand.contains('=') || operand.starts_with('@')) return false;
    return operand.contains('/') || operand == "." || operand == ".." || operand.contains("://") ||
           std::ranges::any_of(
               std::initializer_list<std::string_view>{".deb", ".rpm", ".apk", ".whl", ".tar.gz", ".tgz", ".zip",
                                                       ".gem", ".snap", ".flatpak", ".flatpakref", ".pkg.tar.zst",
                                                       ".pkg.tar.xz", ".egg"},
               [&](std::string_view suffix) { return ascii_lower(operand).ends_with(suffix); });
}

SubcommandFinding changes(std::string_view name, std::string_view sub) {
    return {high, replace_all(replace_all(changes_reason, "{name}", name), "{sub}", sub)};
}

/// The subcommand of a `Table` program and what follows it.
/// Options before a subcommand that take no value, whatever the program.
constexpr std::string_view plain_flags =
    "-v --verbose -q --quiet -y --yes -h --help --version --debug --no-pager -p --paginate --bare -P "
    "--no-replace-objects --literal-pathspecs --no-optional-locks --no-color --color -n --dry-run -s --silent -qq "
    "-yq -qy -yqq -qqy --assume-yes --no-install-recommends --no-install-suggests --allow-downgrades --fix-broken -f "
    "--fix-missing -m --only-upgrade -u --simulate --download-only -d -g --global --save --save-dev -D -E --user -U "
    "--upgrade --no-cache-dir --break-system-packages --insecure -A --all-namespaces";

std::optional<SubcommandFinding> rate_by_table(const Table& table, const std::string& name, Words arguments,
                                               bool reread = true) {
    size_t i = 0;
    bool unknown_option = false;  // which may take the next word as its value
    while (i < arguments.size() && arguments[i].starts_with('-') && arguments[i] != "--") {
        const std::string& option = arguments[i];
        const bool takes_value = !option.contains('=') && is_one_of(option, table.value_options);
        unknown_option = unknown_option || (!takes_value && !option.contains('=') && !is_one_of(option, plain_flags));
        i += takes_value ? 2 : 1;
    }
    if (i < arguments.size() && arguments[i] == "--") ++i;
    if (i >= arguments.size()) return std::nullopt;
    // After an option this table does not know, the word that looks like the subcommand may be its value: both
    // readings are rated, as in `kubectl --token get delete pod x`.
    if (reread && unknown_option && i + 1 < arguments.size() && !arguments[i + 1].starts_with('-')) {
        if (auto other = rate_by_table(table, name, arguments.subspan(i + 1), false)) return other;
    }
    const std::string sub = arguments[i];
    if (!is_one_of(sub, table.unasked)) return changes(name, sub);
    const Words rest = arguments.subspan(i + 1);
    for (const Refinement& refinement : refinements) {
        if (!is_one_of(name, refinement.programs) || !is_one_of(sub, refinement.subcommands)) continue;
        size_t operands = 0;
        for (const std::string& word : rest) {
            const bool option = word.starts_with('-') && word.size() > 1;
            if (option && std::ranges::any_of(split_words(refinement.options),
                                              [&](std::string_view o) { return gives_option(word, o); })) {
                return changes(name, sub + ' ' + word);
            }
            if (option) continue;
            const bool named = operands++ < 2 && is_one_of(word, refinement.operands);
            const bool starts = !word.empty() && refinement.operand_starts.contains(word[0]);
            if (named || starts) return changes(name, sub + ' ' + word);
        }
    }
    for (const auto& [programs, subcommands] : installers) {
        if (!is_one_of(name, programs) || !is_one_of(sub, subcommands)) continue;
        // `apt install name-` removes the package.
        const bool removes =
            is_one_of(name, "apt apt-get aptitude") &&
            std::ranges::any_of(rest, [](const std::string& w) { return !w.starts_with('-') && w.ends_with('-'); });
        if (removes) return changes(name, sub + " NAME-");
        if (std::ranges::any_of(rest, names_a_file)) {
            return SubcommandFinding{high, replace_all(installs_reason, "{name}", name)};
        }
    }
    if (name == "tmux" || name == "tmate") {
        // `#(...)` in a format runs a shell command.
        if (std::ranges::any_of(rest, [](const std::string& word) { return word.contains("#("); })) {
            return SubcommandFinding{high, "检测到终端复用器格式中执行的命令 (tmux #())", true};
        }
    }
    return std::nullopt;
}

/// dpkg's actions are options: only those that read go unasked.
std::optional<SubcommandFinding> rate_dpkg(const std::string& name, Words arguments) {
    constexpr std::string_view reading =
        "-l --list -L --listfiles -s --status -S --search -p --print-avail -c --contents -I --info --get-selections "
        "--print-architecture --print-foreign-architectures --audit -C --compare-versions --verify -V --version --help "
        "-? --force-help --fsys-tarfile -f --field -e --control --ctrl-tarball -W --show "
        "--no-pager -D --debug --admindir --root --instdir --showformat --load-avail";
    for (const std::string& word : arguments) {
        if (!word.starts_with('-') || word == "-") continue;
        const std::string_view option = std::string_view(word).substr(0, word.find('='));
        if (!is_one_of(option, reading)) return changes(name, word);
    }
    return std::nullopt;
}

/// rpm's mode is its first option: a query, a verification or a signature check reads.
std::optional<SubcommandFinding> rate_rpm(const std::string& name, Words arguments) {
    for (const std::string& word : arguments) {
        if (!word.starts_with('-')) continue;
        if (word.starts_with("--")) {
            const std::string_view option = std::string_view(word).substr(0, word.find('='));
            if (is_one_of(option,
                          "--query --verify --checksig --querytags --showrc --version --help --quiet -v "
                          "--verbose --root --dbpath --nosignature --nodigest")) {
                if (is_one_of(option, "--query --verify --checksig --querytags --showrc --version --help")) break;
                continue;
            }
            return changes(name, word);
        }
        if (word == "-v" || word == "-vv") continue;
        if (word[1] == 'q' || word[1] == 'V' || word[1] == 'K') break;
        return changes(name, word);
    }
    return std::nullopt;
}

/// pacman's operation is its first option: -Q, -F and -T read, -S syncs, and -R, -U and -D change the system.
std::optional<SubcommandFinding> rate_pacman(const std::string& name, Words arguments) {
    for (const std::string& word : arguments) {
        if (!word.starts_with('-') || word.size() < 2) continue;
        const char operation = word.starts_with("--") ? '\0' : word[1];
        if (word.starts_with("--")) {
            if (is_one_of(word, "--query --files --deptest --sync --version --help")) return std::nullopt;
            return changes(name, word);
        }
        if (std::string_view("QFTSVh").contains(operation)) return std::nullopt;
        return changes(name, word);
    }
    return std::nullopt;
}

/// The verbs of cloud tools that only read.
constexpr std::string_view reading_verbs =
    "list show describe get get-value get-iam-policy info exists wait query version help account logs read "
    "list-locations check-name search lookup tail view status members nodes dominfo domstate dumpxml net-list "
    "pool-list vol-list ls inspect output";
/// Verbs that change what the cloud holds, whatever words stand before them.
constexpr std::string_view changing_verbs =
    "delete remove rm destroy purge create update set unset add start stop restart deallocate reset reboot deploy "
    "apply import move rename detach attach disable enable revoke grant assign run invoke execute ssh scp "
    "set-iam-policy add-iam-policy-binding remove-iam-policy-binding resize scale failover swap upgrade rollback";

/// az and gcloud name groups and then a verb: some word before the first option is a verb that reads, and none is one
/// that changes.
std::optional<SubcommandFinding> rate_by_verb(const std::string& name, Words arguments) {
    std::string verbs;
    bool reads = false;
    for (const std::string& word : arguments) {
        if (word.starts_with('-')) break;
        if (is_one_of(word, changing_verbs) || word.starts_with("delete-") || word.starts_with("remove-")) {
            return changes(name, word);
        }
        reads = reads || is_one_of(word, reading_verbs) || word.starts_with("list-") || word.starts_with("show-") ||
                word.starts_with("get-") || word.starts_with("describe-");
        verbs += word + ' ';
    }
    if (reads || verbs.empty() || is_one_of(trim(verbs), "login version help")) return std::nullopt;
    return changes(name, trim(verbs));
}

/// aws names a service and an operation; operations that read start with a verb that reads.
std::optional<SubcommandFinding> rate_aws(const std::string& name, Words arguments) {
    std::vector<std::string_view> operands;
    for (size_t i = 0; i < arguments.size() && operands.size() < 2; ++i) {
        const std::string& word = arguments[i];
        if (word.starts_with('-')) {
            if (!word.contains('=') && is_one_of(word,
                                                 "--profile --region --output --endpoint-url --query --color "
                                                 "--ca-bundle --cli-read-timeout --cli-connect-timeout")) {
                ++i;
            }
            continue;
        }
        operands.push_back(word);
    }
    if (operands.size() < 2) return std::nullopt;
    const std::string_view service = operands[0];
    const std::string_view operation = operands[1];
    if (service == "s3" && is_one_of(operation, "ls cp sync presign")) return std::nullopt;
    if (service == "configure" && is_one_of(operation, "list get list-profiles")) return std::nullopt;
    for (const std::string_view prefix :
         {"describe", "list",   "get",      "head",     "lookup",   "search",  "query", "scan", "batch-get",
          "select",   "test",   "validate", "estimate", "simulate", "preview", "wait",  "help", "filter-log-events",
          "tail",     "decode", "download"}) {
        if (operation == prefix || (operation.starts_with(prefix) && operation[prefix.size()] == '-'))
            return std::nullopt;
    }
    return changes(name, std::string(service) + ' ' + std::string(operation));
}

/// `ip OBJECT VERB`: showing reads; adding, deleting, flushing and setting change the host's network.
std::optional<SubcommandFinding> rate_ip(const std::string& name, Words arguments) {
    size_t i = 0;
    while (i < arguments.size() && arguments[i].starts_with('-')) {
        i += is_one_of(arguments[i], "-n -netns -b -batch -rc -rcvbuf -f -family") ? 2 : 1;
    }
    // A batch file holds commands of any kind.
    if (std::ranges::any_of(arguments.first(std::min(i, arguments.size())),
                            [](const std::string& word) { return is_one_of(word, "-b -batch -force"); })) {
        return changes(name, "-batch");
    }
    if (i + 1 >= arguments.size()) return std::nullopt;  // `ip addr`, `ip link`: shown
    const std::string_view verb = arguments[i + 1];
    if (arguments[i] == "netns" && verb == "exec") return std::nullopt;  // what it runs is rated on its own
    // A verb may be shortened, and `s` is `set` to some objects: only these spellings show.
    if (is_one_of(verb, "show sh list ls lst l get g help monitor")) return std::nullopt;
    return changes(name, arguments[i] + ' ' + std::string(verb));
}

/// An HTTP request that deletes what its address names, as `curl -X DELETE` does.
std::optional<SubcommandFinding> rate_http_method(const std::string& name, Words arguments) {
    const auto deletes = [](std::string_view method) { return is_one_of(ascii_lower(method), "delete purge"); };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        std::optional<std::string_view> method;
        if (is_one_of(word, "-X --request --method") && i + 1 < arguments.size()) {
            method = arguments[i + 1];
        } else if (word.starts_with("-X")) {
            method = std::string_view(word).substr(2);
        } else if (word.starts_with("--request=") || word.starts_with("--method=")) {
            method = std::string_view(word).substr(word.find('=') + 1);
        } else if (i == 0 && is_one_of(name, "http https xh xhs")) {
            method = word;
        }
        if (method && deletes(*method))
            return SubcommandFinding{high, "检测到通过 HTTP DELETE 删除远程资源 (" + name + ")"};
    }
    return std::nullopt;
}

/// screen's `-X` sends a command to a running session, such as `stuff`, which types text into its shell.
std::optional<SubcommandFinding> rate_screen(const std::string& name, Words arguments) {
    for (const std::string& word : arguments) {
        if (word.starts_with("-X") || word.starts_with("-Q") || word == "-c") {
            return SubcommandFinding{high, "检测到向终端复用器中的 Shell 输入或执行命令 (" + name + ")", true};
        }
    }
    return std::nullopt;
}

/// Terminals and multiplexers that type text into the shell of a pane or a window: that text is that shell's command,
/// in whatever state the shell is.
std::optional<SubcommandFinding> rate_typist(const std::string& name, Words arguments) {
    constexpr std::string_view typing = "write-chars write send-text send-keys type typedelay run edit paste";
    if (std::ranges::any_of(arguments, [&](const std::string& word) { return is_one_of(word, typing); }) ||
        is_one_of(name, "ttyecho writevt")) {
        return SubcommandFinding{high, "检测到向终端复用器中的 Shell 输入或执行命令 (" + name + ")", true};
    }
    return std::nullopt;
}

struct Special {
    std::string_view programs;
    std::optional<SubcommandFinding> (*rate)(const std::string& name, Words arguments);
};

constexpr Special specials[] = {
    {"dpkg", rate_dpkg},
    {"rpm", rate_rpm},
    {"pacman yay paru", rate_pacman},
    {"az gcloud virsh lxc incus vagrant openstack doctl hcloud nomad consul vault linode-cli scw oci ibmcloud",
     rate_by_verb},
    {"aws", rate_aws},
    {"ip", rate_ip},
    {"curl wget http https xh xhs", rate_http_method},
    {"screen", rate_screen},
    {"zellij wezterm kitty kitten xdotool ydotool wtype ttyecho writevt byobu-tmux", rate_typist},
};

/// The tmux commands that type text into a pane, or run or bind commands that the text does not show.
constexpr std::string_view tmux_typists =
    "send-keys send send-prefix set-hook run-shell run if-shell if source-file source set-option set "
    "set-window-option setw bind-key bind command-prompt confirm-before pipe-pane pipep respawn-pane respawnp "
    "respawn-window respawnw set-environment setenv display-popup popup display-menu menu";

/// tmux runs several commands parted by `;`, and each is rated. Text that one types into a pane is that pane's
/// shell's command.
std::optional<SubcommandFinding> rate_tmux(const Table& table, const std::string& name, Words arguments) {
    for (const std::string& word : arguments) {
        if (!word.starts_with('-')) break;
        // -f reads a file of commands, -c runs a shell command.
        if (word.starts_with("-f") || word == "-c") {
            return SubcommandFinding{high, "检测到终端复用器执行无法查看的命令 (tmux " + word + ")", true};
        }
    }
    std::optional<SubcommandFinding> worst;
    Words rest = arguments;
    while (true) {
        const auto end = std::ranges::find_if(rest, [](const std::string& word) { return word == ";"; });
        const Words command(rest.begin(), end);
        if (auto finding = rate_by_table(table, name, command)) {
            const auto sub =
                std::ranges::find_if(command, [](const std::string& word) { return !word.starts_with('-'); });
            finding->opaque = finding->opaque || (sub != command.end() && is_one_of(*sub, tmux_typists));
            if (!worst || (finding->opaque && !worst->opaque)) worst = std::move(finding);
        }
        if (end == rest.end()) break;
        rest = Words(end + 1, rest.end());
    }
    return worst;
}

const WordSet& table_names() {
    static const WordSet names = [] {
        WordSet all = WordSet::of(tables, &Table::programs);
        for (const Special& special : specials) all.add(special.programs);
        return all;
    }();
    return names;
}

}  // namespace

bool has_subcommand_table(std::string_view name) {
    return table_names().contains(name);
}

std::optional<SubcommandFinding> rate_subcommand(Words program_words) {
    const std::string name = program_name(program_words[0]);
    if (!table_names().contains(name)) return std::nullopt;
    const Words arguments = program_words.subspan(1);
    for (const Special& special : specials) {
        if (is_one_of(name, special.programs)) return special.rate(name, arguments);
    }
    const auto* table =
        std::ranges::find_if(tables, [&](const Table& entry) { return is_one_of(name, entry.programs); });
    if (table == std::end(tables)) return std::nullopt;
    if (name == "tmux" || name == "tmate") return rate_tmux(*table, name, arguments);
    return rate_by_table(*table, name, arguments);
}

}  // namespace tessaron
