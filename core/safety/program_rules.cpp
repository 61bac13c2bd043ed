#include "safety/program_rules.h"

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/hidden_code.h"
#include "safety/sensitive_remote_paths.h"
#include "safety/subcommands.h"

namespace tessaron {
namespace {

using enum McpRiskLevel;

/// A program's run, all in lower case.
struct Run {
    std::string name;
    std::string family;  ///< the name without a version, as python for python3.12
    std::vector<std::string> arguments;
    std::string_view segment;
    std::span<const std::string> given;  ///< the arguments as they were written, for options that case tells apart

    bool has(std::string_view choices) const {
        return std::ranges::any_of(arguments, [&](const std::string& word) { return is_one_of(word, choices); });
    }
    bool has_option(char letter, std::string_view long_name) const {
        return std::ranges::any_of(arguments, [&](const std::string& word) {
            return word == long_name || (word.starts_with('-') && !word.starts_with("--") && word.contains(letter));
        });
    }
    bool names_root_or(std::string_view folders) const {
        return std::ranges::any_of(arguments, [&](const std::string& word) {
            const std::string_view folder = trim_end(word, "/");
            return folder.empty() || is_one_of(folder, folders);
        });
    }
    bool mentions(auto... texts) const { return (segment.contains(texts) || ...); }
};

/// python3.12 is python, perl5.36 is perl.
std::string version_family(std::string_view name) {
    return interpreter_family(name);
}

bool always(const Run&) {
    return true;
}

/// The folders whose loss takes the host or its data down with them.
constexpr std::string_view system_trees =
    "* /* /. /etc /usr /var /bin /sbin /opt /lib /lib32 /lib64 /boot /home /home/* /root /srv /var/lib /usr/local "
    "/usr/lib /usr/bin /dev /sys /proc /mnt /media /data";

bool deletes_system_tree(const Run& run) {
    return run.has_option('r', "--recursive") && run.names_root_or(system_trees);
}

/// Moving a system folder away breaks the host as deleting it does.
bool moves_system_tree(const Run& run) {
    std::vector<std::string> sources;
    for (const std::string& word : run.arguments) {
        if (!word.starts_with('-')) sources.push_back(word);
    }
    if (sources.size() < 2) return false;
    sources.pop_back();
    return std::ranges::any_of(sources, [](const std::string& word) {
        const std::string_view folder = trim_end(word, "/");
        return folder.empty() || is_one_of(folder, system_trees);
    });
}

bool deletes_by_force(const Run& run) {
    return run.has_option('r', "--recursive") || run.has_option('f', "--force");
}

/// Options and commands by which a program deletes files, as `rsync --delete` removes what its source lacks: a long
/// option (also shortened, as GNU tools take it, or with a value), a letter of a short option, or a command word among
/// the first two operands. Arguments are compared in lower case.
constexpr std::pair<std::string_view, std::string_view> deleting_options[] = {
    {"rsync",
     "--delete --del --delete-before --delete-during --delete-delay --delete-after --delete-excluded "
     "--delete-missing-args --remove-source-files --remove-sent-files"},
    {"tar gtar bsdtar", "--remove-files --unlink-first --recursive-unlink"},
    {"zip", "--move -m --delete"},
    {"7z 7za 7zr 7zz", "-sdel d"},
    {"git", "clean rm --delete"},
    {"rclone",
     "sync purge delete deletefile rmdir rmdirs cleanup move moveto --delete-before --delete-during --delete-after "
     "--delete-excluded"},
    {"aws", "rm rb --delete"},
    {"gsutil", "rm rb"},
    {"s3cmd", "del rm rb --delete-removed --delete-after"},
    {"journalctl", "--vacuum-size --vacuum-time --vacuum-files"},
    {"mc mcli", "rm rb --remove"},
    {"azcopy", "remove rm --delete-destination"},
    {"borg", "delete prune compact"},
    {"restic", "forget prune"},
    {"helm", "uninstall delete del un"},
    {"systemd-tmpfiles", "--remove --clean --purge"},
    {"truncate", "-s --size -r --reference"},
    {"apt apt-get aptitude dnf yum zypper", "remove purge autoremove autopurge erase"},
};

constexpr std::string_view deleting_programs =
    "rsync tar gtar bsdtar zip 7z 7za 7zr 7zz git rclone aws gsutil s3cmd journalctl mc mcli azcopy borg restic helm "
    "systemd-tmpfiles truncate apt apt-get aptitude dnf yum zypper";

bool gives_option(const std::vector<std::string>& arguments, std::string_view option) {
    size_t operands = 0;
    for (const std::string& word : arguments) {
        if (word == "--") break;
        if (!word.starts_with('-')) {
            if (operands++ < 2 && word == option) return true;
            continue;
        }
        const std::string_view given = std::string_view(word).substr(0, word.find('='));
        if (option.starts_with("--") ? given == option || (given.size() >= 5 && option.starts_with(given))
            : option.size() == 2     ? !word.starts_with("--") && word.contains(option[1])
                                     : word == option) {
            return true;
        }
    }
    return false;
}

/// Whether `run` gives an option or a command of the table above.
bool deletes_by_option(const Run& run) {
    const auto row = std::ranges::find_if(deleting_options, [&](const auto& entry) {
        return is_one_of(run.family, entry.first) || is_one_of(run.name, entry.first);
    });
    if (row == std::end(deleting_options)) return false;
    std::string_view options = row->second;
    while (!options.empty()) {
        const size_t end = std::min(options.find(' '), options.size());
        if (gives_option(run.arguments, options.substr(0, end))) return true;
        options.remove_prefix(std::min(end + 1, options.size()));
    }
    return false;
}

bool deletes_system_tree_by_option(const Run& run) {
    if (!deletes_by_option(run)) return false;
    return std::ranges::any_of(run.arguments, [](const std::string& word) {
        if (word.starts_with('-')) return false;
        // A remote side, as in host:/etc, deletes there.
        const std::string_view path = word.contains(':') ? std::string_view(word).substr(word.find(':') + 1) : word;
        const std::string_view folder = trim_end(path, "/");
        return (folder.empty() && !path.empty()) || is_one_of(folder, system_trees);
    });
}

bool writes_device(const Run& run) {
    return std::ranges::any_of(run.arguments, [](const std::string& word) { return word.starts_with("of=/dev/"); });
}

bool changes_system_tree(const Run& run) {
    return run.has("-r -rf --recursive") && run.has("/ /* /etc /usr");
}

/// Halting, restarting, and single-user mode, which stops the network and every service.
bool halts_by_run_level(const Run& run) {
    return !run.arguments.empty() && is_one_of(run.arguments[0], "0 6 1 s S single emergency rescue");
}

/// The states and targets that stop the host, restart it, or take it off the network until someone is at its
/// console: by name, or as a unit (`poweroff.target`, `reboot.target`).
constexpr std::string_view halting_states =
    "poweroff halt reboot kexec soft-reboot rescue emergency isolate ctrl-alt-del suspend hibernate hybrid-sleep "
    "suspend-then-hibernate sleep switch-root exit";

/// A service manager, a login manager or a message to one that stops or restarts the host.
bool halts_by_request(const Run& run) {
    const auto halting = [](std::string_view word) {
        const std::string_view unit = word.substr(0, word.find('.'));
        return is_one_of(unit, halting_states) && (unit.size() == word.size() || word.substr(unit.size()) == ".target");
    };
    // systemctl: a halting verb, or a halting target started; its other verbs only show such a target.
    const auto verb = std::ranges::find_if(run.arguments, [](const std::string& w) { return !w.starts_with('-'); });
    const bool starts = verb != run.arguments.end() &&
                        is_one_of(*verb, "start isolate restart reload-or-restart try-restart try-reload-or-restart");
    const bool by_name =
        run.name == "systemctl"
            ? verb != run.arguments.end() &&
                  (halting(*verb) || (starts && std::ranges::any_of(verb + 1, run.arguments.end(), halting)))
            : std::ranges::any_of(run.arguments, halting);
    // `set-default` decides how every later boot ends; the other targets take the host away now.
    if (by_name || (run.has("set-default") && run.mentions("poweroff", "reboot", "halt", "rescue", "emergency"))) {
        return true;
    }
    return !is_one_of(run.name, "systemctl loginctl") &&
           run.mentions("poweroff", "reboot", ".halt", "kexec", "suspend", "hibernate");
}

/// `kill 1` and `kill -1` end init or every process.
bool kills_everything(const Run& run) {
    return run.has("1 -1");
}

/// A container that shares the host's processes or devices, holds every capability, reaches the container daemon, or
/// mounts a folder of the system (`-v /:/h`, `--mount source=/etc,...`).
bool reaches_the_host(const Run& run) {
    if (run.mentions("--privileged", "--cap-add", "--pid=host", "--pid host", "--userns=host", "--device",
                     "docker.sock", "podman.sock")) {
        return true;
    }
    for (size_t i = 0; i < run.arguments.size(); ++i) {
        const std::string& word = run.arguments[i];
        std::string_view value;
        if (is_one_of(word, "-v --volume --mount") && i + 1 < run.arguments.size()) {
            value = run.arguments[i + 1];
        } else if (word.starts_with("--volume=") || word.starts_with("--mount=")) {
            value = std::string_view(word).substr(word.find('=') + 1);
        } else if (word.starts_with("-v") && word.size() > 2) {
            value = std::string_view(word).substr(2);
        } else {
            continue;
        }
        // --mount names its source by a key; -v puts it before the first colon.
        for (const std::string_view key : {"source=", "src="}) {
            if (const size_t at = value.find(key); at != std::string_view::npos) {
                value = value.substr(at + key.size());
                value = value.substr(0, value.find(','));
            }
        }
        const std::string_view source = trim_end(value.substr(0, value.find(':')), "/");
        if (source.empty() || is_one_of(source, system_trees) || holds_sensitive_remote_path(source, "/")) return true;
    }
    return false;
}

/// iptables by its other names: the back ends, and the other tables' tools.
constexpr std::string_view firewalls =
    "iptables ip6tables iptables-legacy ip6tables-legacy iptables-nft ip6tables-nft ebtables arptables "
    "ebtables-legacy arptables-legacy ebtables-nft arptables-nft";

/// `iptables -P INPUT DROP`, which shuts out every connection that no rule lets in, this one too.
bool drops_by_policy(const Run& run) {
    // In lower case, -P is -p as the protocol's option is: the policy's is the one followed by a chain and a verdict.
    for (size_t i = 0; i + 2 < run.arguments.size(); ++i) {
        if (is_one_of(run.arguments[i], "-p --policy") && is_one_of(run.arguments[i + 2], "drop reject")) return true;
    }
    return false;
}

bool takes_link_down(const Run& run) {
    return run.name == "ifdown" || run.has("down") ||
           (run.name == "nmcli" && run.has("off disconnect delete del modify mod reload"));
}

/// The option letters that hand each interpreter its program, also in a cluster such as `perl -ne`.
constexpr std::pair<std::string_view, std::string_view> inline_code_letters[] = {
    {"python", "c"},  {"python2", "c"}, {"python3", "c"}, {"perl", "e"},    {"ruby", "e"},      {"node", "ep"},
    {"php", "rbe"},   {"lua", "e"},     {"luajit", "e"},  {"rscript", "e"}, {"osascript", "e"}, {"bun", "ep"},
    {"irb", "e"},     {"julia", "eEL"}, {"guile", "cel"}, {"clisp", "x"},   {"racket", "elr"},  {"swipl", "gt"},
    {"erl", "e"},     {"r", "e"},       {"gforth", "e"},  {"ghci", "e"},    {"scala", "e"},     {"groovy", "e"},
    {"elixir", "er"}, {"dc", "e"}};

bool runs_inline_code(const Run& run) {
    if (run.has("-c -e -r --eval --print --expression -eval")) return true;
    if (is_one_of(run.family, "deno bun") && !run.arguments.empty() && is_one_of(run.arguments[0], "eval repl x")) {
        return true;
    }
    const auto* letters =
        std::ranges::find(inline_code_letters, run.family, &std::pair<std::string_view, std::string_view>::first);
    if (letters == std::end(inline_code_letters)) return false;
    return std::ranges::any_of(run.arguments, [&](const std::string& word) {
        return word.size() >= 2 && word[0] == '-' && word[1] != '-' &&
               word.find_first_of(letters->second) != std::string::npos;
    });
}

/// Programs that open this host, its files or a network it reaches to others: a file server, a tunnel, a listener, a
/// forwarded port. What they serve is whatever is there, stores too, for as long as they run.
bool opens_access(const Run& run) {
    static const WordSet servers{
        "darkhttpd webfsd miniserve updog http-server thttpd mini_httpd sfz dufs static-web-server ngrok cloudflared "
        "frpc frps chisel bore lt localtunnel pagekite sshuttle gost rathole zrok pinggy serveo inlets telnetd ftpd "
        "tftpd in.telnetd in.ftpd in.tftpd vsftpd udpsvd tcpsvd inetd"};
    if (servers.contains(run.name)) return true;
    // busybox's httpd serves the folder that it starts in; the other's only reports with these.
    if (run.name == "httpd") {
        return !std::ranges::all_of(run.given, [](const std::string& word) {
            return is_one_of(word, "-t -v -V -S -M -l -L -T");
        }) || run.given.empty();
    }
    // Short options in a cluster, as `-fNR`, up to the first that takes a value, which may be attached to it.
    const auto given = [&](std::string_view options, std::string_view valued = "") {
        return std::ranges::any_of(run.given, [&](const std::string& word) {
            if (word.starts_with("--")) return is_one_of(word.substr(0, word.find('=')), options);
            if (word.size() < 2 || word[0] != '-') return false;
            for (const char letter : std::string_view(word).substr(1)) {
                if (std::ranges::any_of(split_words(options), [&](std::string_view option) {
                        return option.size() == 2 && option[1] == letter;
                    })) {
                    return true;
                }
                if (valued.contains(letter)) return false;
            }
            return false;
        });
    };
    if (is_one_of(run.family, "python pypy")) {
        return run.mentions("http.server", "simplehttpserver", "uploadserver", "pyftpdlib", "wsgidav", "smtpd",
                            "cgihttpserver", "xmlrpc.server");
    }
    if (run.family == "php") return given("-S --server");
    if (run.family == "ruby") return run.mentions("httpd", "webrick", "-run");
    if (run.name == "busybox" || run.name == "toybox") {
        return !run.arguments.empty() && is_one_of(run.arguments[0], "httpd ftpd tftpd telnetd inetd udpsvd tcpsvd");
    }
    if (is_one_of(run.name, "ssh autossh")) {
        // The same forwards by their settings: `-o RemoteForward=...`, `-oDynamicForward=1080`.
        return given("-R -D -w -g", "BbcDEeFIiJLlmOoPpQRSWw") ||
               run.mentions("remoteforward", "dynamicforward", "gatewayports", "tunnel=", "tunnel ",
                            "permitremoteopen");
    }
    if (is_one_of(run.name, "sshd dropbear tinysshd")) {
        return !std::ranges::all_of(run.given, [](const std::string& word) { return is_one_of(word, "-t -T -V"); }) ||
               run.given.empty();
    }
    if (run.name == "openssl") return run.has("s_server");
    // A web server given a settings file of the caller's serves what that file says.
    if (is_one_of(run.name, "nginx lighttpd apache2 caddy haproxy")) return run.has("-c -f --config");
    if (is_one_of(run.name, "nc ncat netcat nc.openbsd nc.traditional")) return given("-l --listen", "eciIOpqsTwxX");
    if (run.name == "socat") return run.mentions("-listen", "-l:", "-recv", "-accept");
    if (run.name == "tailscale") return run.has("serve funnel");
    if (run.name == "caddy") return run.has("file-server reverse-proxy -c --config");
    if (run.name == "twistd") return run.has("web ftp");
    return false;
}

constexpr std::string_view access_openers =
    "darkhttpd webfsd miniserve updog http-server thttpd mini_httpd sfz dufs static-web-server ngrok cloudflared frpc "
    "frps chisel bore lt localtunnel pagekite sshuttle gost rathole zrok pinggy serveo inlets telnetd ftpd tftpd "
    "in.telnetd in.ftpd in.tftpd vsftpd udpsvd tcpsvd inetd httpd python python2 python3 "
    "pypy pypy3 php ruby busybox toybox ssh autossh nc ncat netcat nc.openbsd nc.traditional socat tailscale caddy "
    "twistd sshd dropbear tinysshd openssl nginx lighttpd apache2 haproxy";

struct Rule {
    std::string_view programs;
    bool (*holds)(const Run&);
    McpRiskLevel level;
    std::string_view reason;
    bool opaque = false;
};

constexpr std::string_view interpreters = interpreter_names;
constexpr std::string_view any_mkfs = "mkfs.*";

/// The first rule that holds decides.
constexpr Rule rules[] = {
    {"rm", deletes_system_tree, critical, "检测到系统级递归删除指令 (rm -rf 系统目录/根目录)"},
    {"rm", deletes_by_force, high, "检测到强制/递归删除文件指令 (rm)"},
    {"mv", moves_system_tree, critical, "检测到移走系统目录指令 (mv 系统目录/根目录)"},
    {deleting_programs, deletes_system_tree_by_option, critical, "检测到以选项删除系统目录的指令 ({name})"},
    {deleting_programs, deletes_by_option, high, "检测到以选项或子命令删除文件的指令 ({name})"},
    {"dd", writes_device, critical, "检测到裸磁盘写入指令 (dd of=/dev/...)"},
    {"dd", always, high, "检测到低层块拷贝指令 (dd)"},
    {"mkfs fdisk shred wipefs parted sfdisk sgdisk gdisk cfdisk blkdiscard mkswap lvremove vgremove pvremove mke2fs "
     "mkdosfs mkntfs mkexfatfs mkreiserfs mkudffs mformat newfs jfs_mkfs zerofree sg_format sg_sanitize",
     always, critical, "检测到磁盘格式化/擦除指令 ({name})"},
    {"nvme", [](const Run& run) { return run.has("format sanitize"); }, critical, "检测到磁盘格式化/擦除指令 ({name})"},
    {"hdparm", [](const Run& run) { return run.mentions("--security-erase", "--trim-sector", "--make-bad-sector"); },
     critical, "检测到磁盘格式化/擦除指令 ({name})"},
    {"badblocks", [](const Run& run) { return run.has_option('w', "--write"); }, critical,
     "检测到磁盘格式化/擦除指令 ({name})"},
    {"dmsetup", [](const Run& run) { return run.has("remove remove_all wipe_table"); }, critical,
     "检测到磁盘格式化/擦除指令 ({name})"},
    {"zfs zpool", [](const Run& run) { return run.has("destroy"); }, critical, "检测到磁盘格式化/擦除指令 ({name})"},
    {"btrfs", [](const Run& run) { return run.has("delete"); }, critical, "检测到磁盘格式化/擦除指令 ({name})"},
    {"mdadm", [](const Run& run) { return run.has("--zero-superblock"); }, critical,
     "检测到磁盘格式化/擦除指令 ({name})"},
    {"cryptsetup", [](const Run& run) { return run.has("luksformat erase lukserase reencrypt"); }, critical,
     "检测到磁盘格式化/擦除指令 ({name})"},
    {"dropdb", always, critical, "检测到高危数据库销毁语句 (DROP / TRUNCATE)"},
    {"mysqladmin", [](const Run& run) { return run.has("drop"); }, critical,
     "检测到高危数据库销毁语句 (DROP / TRUNCATE)"},
    {any_mkfs, always, critical, "检测到文件系统格式化指令 ({name})"},
    {"halt shutdown reboot poweroff", always, critical, "检测到主机关机/重启指令 ({name})"},
    {"init telinit", halts_by_run_level, critical, "检测到切换关机/重启运行级别 (init 0/6)"},
    {"systemctl loginctl busctl dbus-send gdbus qdbus", halts_by_request, critical, "检测到主机关机/重启指令 ({name})"},
    {"kill", kills_everything, critical, "检测到终止全部进程或 init 的指令 ({name})"},
    {"killall5", always, critical, "检测到终止全部进程或 init 的指令 ({name})"},
    {"kill pkill killall", always, high, "检测到进程终止指令 ({name})"},
    {"ip ifdown ifconfig nmcli", takes_link_down, high, "检测到关闭网络接口指令 ({name})"},
    {firewalls, [](const Run& run) { return run.has("--flush -f -x") || drops_by_policy(run); }, critical,
     "检测到清空防火墙规则指令 (iptables -F/-X)"},
    {firewalls, always, high, "检测到防火墙策略变更 (iptables)"},
    {"iptables-restore ip6tables-restore iptables-legacy-restore ip6tables-legacy-restore iptables-nft-restore "
     "ip6tables-nft-restore ebtables-restore arptables-restore",
     always, high, "检测到防火墙策略变更 (iptables)"},
    {"ufw firewall-cmd", [](const Run& run) { return !run.has("status --state --list-all --list-ports --get-zones"); },
     high, "检测到防火墙策略变更 ({name})"},
    {"nft", [](const Run& run) { return run.mentions("flush"); }, critical, "检测到清空 nftables 规则集"},
    {"chmod chown", changes_system_tree, critical, "检测到系统根目录递归权限修改 ({name} -R)"},
    {"chmod chown", always, high, "检测到权限/属主变更指令 ({name})"},
    {"systemctl service",
     [](const Run& run) {
         return run.has(
             "restart disable reload stop mask enable link edit set-property revert kill try-restart "
             "force-reload condrestart reload-or-restart try-reload-or-restart");
     },
     high, "检测到系统服务启停变更 ({name})"},
    {"docker podman nerdctl docker-compose podman-compose",
     [](const Run& run) { return run.has("rm rmi stop kill prune down remove"); }, high,
     "检测到容器停止/删除变更 ({name})"},
    {"kubectl", [](const Run& run) { return run.has("drain scale replace delete cordon"); }, high,
     "检测到 Kubernetes 集群变更指令 (kubectl)"},
    {"visudo", [](const Run& run) { return !run.has_option('c', "--check"); }, high,
     "检测到系统账号/权限变更 ({name})"},
    {"userdel usermod passwd useradd adduser deluser groupadd groupdel groupmod gpasswd chpasswd chage vipw "
     "vigr sudoedit newusers chsh",
     always, high, "检测到系统账号/权限变更 ({name})"},
    {"setcap chattr", always, high, "检测到权限/属主变更指令 ({name})"},
    {"umount", [](const Run& run) { return run.names_root_or(system_trees) || run.has("-a --all"); }, critical,
     "检测到卸载系统目录的指令 ({name})"},
    {"swapoff umount rmmod", always, high, "检测到会使主机失去服务或连接的指令 ({name})"},
    {"modprobe", [](const Run& run) { return run.has_option('r', "--remove"); }, high,
     "检测到会使主机失去服务或连接的指令 ({name})"},
    {"mount", [](const Run& run) { return run.mentions("remount", "--move", "--make-") || run.has("-m"); }, high,
     "检测到会使主机失去服务或连接的指令 ({name})"},
    {"sysctl",
     [](const Run& run) {
         return run.has_option('w', "--write") || run.has_option('p', "--load") ||
                std::ranges::any_of(run.arguments, [](const std::string& w) { return w.contains('='); });
     },
     high, "检测到会使主机失去服务或连接的指令 ({name})"},
    {"tc route rfkill brctl wg-quick ifup",
     [](const Run& run) {
         return !run.arguments.empty() && !run.has("show list ls -n --numeric -s -d status") &&
                !(run.name == "route" &&
                  std::ranges::all_of(run.arguments, [](const std::string& w) { return w.starts_with('-'); }));
     },
     high, "检测到会使主机失去服务或连接的指令 ({name})"},
    {"docker podman nerdctl", reaches_the_host, high, "检测到容器获得主机的根目录或全部权限 ({name})"},
    {"crontab", [](const Run& run) { return run.has("-r"); }, high, "检测到清空计划任务 (crontab -r)"},
    {"find", [](const Run& run) { return run.has("-delete") && run.names_root_or("/etc /usr /var"); }, critical,
     "检测到 find -delete 批量删除文件指令"},
    {"find", [](const Run& run) { return run.has("-delete"); }, high, "检测到 find -delete 批量删除文件指令"},
    {awk_names, [](const Run& run) { return run.mentions("system("); }, high, "检测到 awk system() 外部命令调用", true},
    {interpreters, runs_inline_code, high, "包含脚本解释器内联代码执行 ({name})", true},
    {access_openers, opens_access, high, "检测到向网络开放本机文件、端口或所达网络的服务或隧道 ({name})"},
};

/// Adds to the interpreters' rule.
constexpr Rule dangerous_inline_code = {interpreters,
                                        [](const Run& run) {
                                            return runs_inline_code(run) &&
                                                   run.mentions("rmtree", "os.system", "subprocess", "rm -rf", "exec(");
                                        },
                                        critical, "脚本解释器内联代码包含系统命令或递归删除 ({name})", true};

const WordSet& ruled_programs() {
    static const WordSet names = WordSet::of(rules, &Rule::programs);
    return names;
}

}  // namespace

bool has_program_rules(std::string_view name) {
    return name.starts_with("mkfs.") || ruled_programs().contains(version_family(name)) || has_subcommand_table(name);
}

std::vector<RiskFinding> apply_program_rules(std::span<const std::string> program_words,
                                             std::string_view lower_segment) {
    Run run{program_name(program_words[0]), {}, {}, lower_segment, program_words.subspan(1)};
    run.family = version_family(run.name);
    for (const std::string& word : program_words.subspan(1)) run.arguments.push_back(ascii_lower(word));
    const std::string_view program = run.name.starts_with("mkfs.") ? any_mkfs : std::string_view(run.family);

    std::vector<RiskFinding> findings;
    // A rule of its own says better what a subcommand does.
    const auto by_subcommand = [&] {
        if (!findings.empty()) return;
        if (auto finding = rate_subcommand(program_words)) {
            findings.push_back({finding->level, std::move(finding->reason), finding->opaque});
        }
    };
    if (!ruled_programs().contains(program)) {
        by_subcommand();
        return findings;
    }
    const auto apply = [&](const Rule& rule) {
        if (!is_one_of(program, rule.programs) || !rule.holds(run)) return false;
        findings.push_back({rule.level, replace_all(rule.reason, "{name}", run.name), rule.opaque});
        return true;
    };
    if (std::ranges::any_of(rules, apply)) apply(dangerous_inline_code);
    by_subcommand();
    return findings;
}

}  // namespace tessaron
