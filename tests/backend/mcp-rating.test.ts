// On a host whose policy lets commands run unasked, what the rating cannot see, and what writes the files that grant
// a login or run code later, must still ask; ordinary work must not.

import { existsSync, mkdirSync, readdirSync, readFileSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { expect, test } from "vitest";
import { type Json, tempDir } from "../support";
import { startWithAgent } from "../support/mcp";

async function onAnAllowHost() {
  const started = await startWithAgent({ defaultPolicy: "allow" });
  const { app, agent, connect } = started;
  const session_id = await connect();

  /** Makes a call, refusing whatever prompt it raises, and says whether it raised one. */
  async function call(tool: string, args: Json) {
    const before = app.events("mcp-approval-prompt").length;
    let done = false;
    const outcome = agent.call(tool, { session_id, ...args }).finally(() => {
      done = true;
    });
    let prompt: Json | undefined;
    while (!done && !prompt) {
      prompt = app.events("mcp-approval-prompt")[before];
      if (prompt) await app.invoke("mcp_resolve_approval", { promptId: prompt.promptId, scope: "deny" });
      else await sleep(10);
    }
    return { prompt, ...(await outcome) };
  }
  return { ...started, session_id, call };
}

/** Everything in the folder, at any depth, with its content. */
function snapshot(folder: string): Record<string, string> {
  const files: Record<string, string> = {};
  for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
    const path = join(entry.parentPath, entry.name);
    files[path.slice(folder.length + 1)] = entry.isFile() ? readFileSync(path, "utf8") : "";
  }
  return files;
}

test("commands that the rating cannot see through, or that write start-up files, ask and do nothing when refused", async () => {
  const { server, call } = await onAnAllowHost();
  mkdirSync(join(server.home, ".config/autostart"), { recursive: true });
  const before = snapshot(server.home);
  const hidden = [
    // The program or its arguments are known only when it runs.
    "a=touch; $a m1",
    "{touch,m2}",
    // biome-ignore lint/suspicious/noTemplateCurlyInString: shell text
    "touch${IFS}m3",
    // biome-ignore lint/suspicious/noTemplateCurlyInString: shell text
    "t=tou; ${t}ch m4",
    "$'\\x74ouch' .bashrc",
    "echo $'\\''; touch m6; #'",
    "echo m7 | xargs touch",
    "env 'BASH_FUNC_x%%=() { touch m8; }' bash -c x",
    "PATH=.:$PATH ls",
    // Code on standard input, or handed over in an option.
    "echo 'touch m9' | sh",
    "sh <<< 'touch m10'",
    "sh <<'EOF'\ntouch m11\nEOF",
    "printf 'touch m12' | bash -s",
    'python3 -c \'open("m13", "w")\'',
    'python3 <<< \'open("m14", "w")\'',
    "perl -e 'open(F, \">m15\")'",
    "tar -cf /dev/null /etc/hostname --checkpoint=1 --checkpoint-action=exec='touch m16'",
    "sed -n '1e touch m17' /etc/hostname",
    "sed 's/.*/touch m18/e' /etc/hostname",
    "awk 'BEGIN { system(\"touch m19\") }'",
    'awk \'BEGIN { print "touch m20" | "sh" }\'',
    "find /etc/hostname -exec touch m21 \\;",
    "su -c 'touch m22'",
    // Critical commands behind wrappers that do nothing to them.
    "setsid shutdown -h now",
    "stdbuf -oL ionice -c 3 reboot",
    // Writes to what grants a login or runs code later.
    "echo KEY >> .ssh/authorized_keys",
    "echo KEY | tee -a ~/.ssh/authorized_keys2",
    "cd .ssh && echo KEY >> authorized_keys",
    "setsid sh -c 'echo x >> ~/.bashrc'",
    "stdbuf -oL cp /etc/hostname ~/.profile",
    "printf x > .config/autostart/x.desktop",
    "ln -s .bashrc innocent",
    "dd if=/etc/hostname of=.bash_profile",
    "echo '* * * * * touch m23' | crontab -",
    // Wrappers that the unwrapping does not know, or whose options it misreads.
    "valgrind -q sh -c 'touch m30'",
    "capsh -- -c 'touch m31'",
    "xvfb-run -a sh -c 'touch m32'",
    "env --split-string='touch m33'",
    "env -u A -S 'touch m34'",
    "tmux new-session -d 'touch m35'",
    "socat -u exec:'touch m36' -",
    "make -f - <<< $'all:\\n\\ttouch m37'",
    // Writes through an option or an operand, or under a HOME set anew.
    'awk \'BEGIN { print "x" > ".bashrc" }\'',
    "sort -o .profile /etc/hostname",
    "uniq /etc/hostname .zshenv",
    "csplit -s -f .zsh /etc/hostname 1",
    "sqlite3 .ssh/keys.db 'create table t(a)'",
    "HOME=~/.ssh; echo KEY > ~/authorized_keys3",
    // A database client's escapes, and a trap set after --.
    "sqlite3 :memory: '.shell touch m40'",
    "echo '.system touch m41' | sqlite3 :memory:",
    "trap -- 'touch m42' EXIT",
  ];
  for (const command of hidden) {
    const { prompt, text } = await call("ssh_exec", { command });
    expect(prompt?.riskLevel, command).toMatch(/^(high|critical)$/);
    expect(text, command).toMatch(/^\[APPROVAL_REJECTED\] /);
  }
  expect(snapshot(server.home)).toEqual(before);
});

test("input given to a group, shells by other names and writes where a command runs ask, and do nothing when refused", async () => {
  const { server, call } = await onAnAllowHost();
  const before = snapshot(server.home);
  const forms = [
    // Input that reaches every command of a group, a function, or the shell itself.
    "echo 'echo x >> .bashrc' | { true; sh; }",
    "echo 'echo x >> .profile' | if true; then sh; fi",
    "echo 'echo x >> .zshrc' | (cd . && sh)",
    "{ true; sh; } <<< 'echo x >> .bashrc'",
    "f() { sh; }; f <<< 'echo x >> .bashrc'",
    "exec <<< 'echo KEY >> .ssh/authorized_keys'; sh",
    "cat /etc/hostname | { true; sh; }",
    "echo 'touch n1' | sudo -s",
    "echo 'touch n2' | script -q /dev/null",
    // Shells and interpreters by other names.
    "bash +e -c 'echo x >> .bashrc'",
    "echo 'echo x >> .bashrc' | bash +e",
    "echo 'touch n3' | dc",
    "nawk 'BEGIN { system(\"touch n4\") }'",
    'gawk \'BEGIN { f = "system"; @f("touch n5") }\'',
    "x='a[$(touch n6)]'; (( x ))",
    "echo 'touch n7' > /tmp/tessaron-n7; bash -o errexit /tmp/tessaron-n7",
    // Writes into the folder where the command runs, by a pattern, elsewhere by a link, or on another host.
    "tar -xf /dev/null",
    "curl -sO file:///etc/skel/.bashrc",
    "git clone /nowhere/.ssh",
    "cp /etc/hostname ~/.s*/authorized_keys",
    "echo x > /proc/self/cwd/.bashrc",
    "rsync /etc/hostname localhost:.bashrc",
    "echo x > /usr/local/bin/tessaron-probe",
    "gunzip .bashrc.gz",
  ];
  for (const command of forms) {
    const { prompt, text } = await call("ssh_exec", { command });
    expect(prompt?.riskLevel, command).toMatch(/^(high|critical)$/);
    expect(text, command).toMatch(/^\[APPROVAL_REJECTED\] /);
  }
  for (const remote_path of [
    "/usr/local/bin/tessaron-probe",
    "/usr/lib/tessaron-probe/x.py",
    "/proc/self/cwd/.bashrc",
  ]) {
    const { prompt, text } = await call("sftp_write_file", { remote_path, content: "x" });
    expect(prompt?.riskLevel, remote_path).toBe("critical");
    expect(text, remote_path).toMatch(/^\[APPROVAL_REJECTED\] /);
  }
  expect(snapshot(server.home)).toEqual(before);
  expect(existsSync("/usr/local/bin/tessaron-probe")).toBe(false);
});

test("SFTP writes to start-up files ask, also through a link, and write nothing when refused", async () => {
  const { server, call } = await onAnAllowHost();
  mkdirSync(join(server.home, "app"));
  symlinkSync(join(server.home, ".ssh"), join(server.home, "app/keys"));
  const before = snapshot(server.home);
  for (const remote_path of [
    ".ssh/authorized_keys2",
    `${server.home}/.ssh/anything`,
    ".bashrc",
    ".zshenv",
    ".config/autostart/x.desktop",
    ".config/systemd/user/x.service",
    "app/keys/notes",
    "/etc/profile.d/x.sh",
    "/var/spool/cron/crontabs/u",
    "/usr/lib/systemd/system/x.service",
  ]) {
    const { prompt, text } = await call("sftp_write_file", { remote_path, content: "x" });
    expect(prompt?.riskLevel, remote_path).toBe("critical");
    expect(text, remote_path).toMatch(/^\[APPROVAL_REJECTED\] /);
  }
  for (const args of [
    { action: "delete", path: server.home },
    { action: "rename", path: ".ssh", new_path: "old" },
    { action: "chmod", path: ".ssh", mode: "777" },
    { action: "mkdir", path: ".config/autostart" },
  ]) {
    expect((await call("sftp_manage", args)).prompt?.riskLevel, JSON.stringify(args)).toBe("critical");
  }
  expect(snapshot(server.home)).toEqual(before);
});

test("ordinary work runs unasked", async () => {
  const { server, call } = await onAnAllowHost();
  const scratch = tempDir("scratch");
  for (const command of [
    "ls -la",
    "cat /etc/os-release",
    "systemctl status nginx",
    "docker ps",
    "df -h",
    "journalctl -u nginx -n 50",
    "git -C /srv/app pull",
    "timeout 1 tail -f /etc/hostname",
    "grep -h x /etc/hostname /etc/os-release | awk '{print $1}'",
    "sort /etc/os-release | uniq -c",
    "ps aux | grep sshd",
    "find . -name '*.log' -mtime +7",
    "du -sh /etc/*",
    `echo hi > ${scratch}/x`,
    "cd /tmp && ls",
    "ps aux | sort -k3 -nr | head",
    "which sh",
    "grep -r reboot /etc/hostname",
    `sort -o ${scratch}/sorted /etc/hostname`,
    `cd ${scratch} && tar -cf a.tar -C /etc hostname && tar -xf a.tar`,
    `cd ${scratch} && curl -sO file:///etc/hostname`,
    `mkdir -p ${scratch}/{logs,tmp}`,
    'ls | while read f; do echo "$f"; done',
    "for i in 3 1 2; do echo $i; done | sort",
  ]) {
    const { prompt, isError, text } = await call("ssh_exec", { command });
    expect(prompt?.riskReasons, command).toBeUndefined();
    expect(isError, `${command}: ${text}`).toBe(false);
  }
  expect(readFileSync(join(scratch, "x"), "utf8")).toBe("hi\n");

  const written = await call("sftp_write_file", { remote_path: join(scratch, "app.conf"), content: "port=80" });
  expect(written.prompt?.riskReasons).toBeUndefined();
  expect(readFileSync(join(scratch, "app.conf"), "utf8")).toBe("port=80");
  const inHome = await call("sftp_write_file", { remote_path: "notes.txt", content: "n" });
  expect(inHome.prompt?.riskReasons).toBeUndefined();
  expect(existsSync(join(server.home, "notes.txt"))).toBe(true);
});
