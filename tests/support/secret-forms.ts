// The forms that a secret takes in output, files and command lines, each with the part that must never be shown.

const key = [
  "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW",
  "QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6nwFgh9R6+yBqWW/ZzAFTEXAMPLEAAAAmGVYRk5lWE",
  "ZOAAAAC3NzaC1lZDI1NTE5AAAAIOZWFccHOlZyYs0e7tHqfAWCH1Hr7IGpZb9nMAUwAAAA",
];

/// Bytes as `xxd` shows them: an offset, groups of four digits, and the characters.
function xxd(text: string): string {
  const bytes = Buffer.from(text);
  let dump = "";
  for (let line = 0; line < bytes.length; line += 16) {
    const row = bytes.subarray(line, line + 16);
    const groups = row.toString("hex").match(/.{1,4}/g) ?? [];
    dump += `${line.toString(16).padStart(8, "0")}: ${groups.join(" ")}  ${row.toString().replaceAll("\n", ".")}\n`;
  }
  return dump;
}

export const secretForms: { text: string; secret: string }[] = [
  { text: "Authorization: Basic dXNlcjpodW50ZXIy", secret: "dXNlcjpodW50ZXIy" },
  { text: "DB_PASS=hunter2a", secret: "hunter2a" },
  { text: "db.pass = hunter2b", secret: "hunter2b" },
  { text: "<password>hunter2c</password>", secret: "hunter2c" },
  { text: "define('DB_PASSWORD', 'hunter2d');", secret: "hunter2d" },
  { text: "amqp://app:hunter2e@mq:5672/ ftp://u:hunter2e@files ldap://admin:hunter2e@dir", secret: "hunter2e" },
  { text: "mysql -uroot -phunter2f app", secret: "hunter2f" },
  { text: "pg_dump --password hunter2g app", secret: "hunter2g" },
  { text: "sshpass -p hunter2h ssh u@h", secret: "hunter2h" },
  { text: "curl -s -u admin:hunter2i https://api.example.invalid/", secret: "hunter2i" },
  { text: "CREATE USER 'app'@'%' IDENTIFIED BY 'hunter2j';", secret: "hunter2j" },
  { text: '{"pass\\u0077ord": "hunter2k"}', secret: "hunter2k" },
  { text: "  pass: hunter2l", secret: "hunter2l" },
  { text: "db.example.com:5432:app:appuser:hunter2m", secret: "hunter2m" },
  { text: "machine api.example login bot password hunter2n", secret: "hunter2n" },
  { text: '{"auths": {"r.example": {"auth": "Ym90Omh1bnRlcjI="}}}', secret: "Ym90Omh1bnRlcjI=" },
  { text: "    client-key-data: LS0tLS1CRUdJTiBFQyBQUklWQVRFIEtFWS0t", secret: "LS0tLS1CRUdJTiBFQyBQUklWQVRFIEtFWS0t" },
  { text: "userPassword: {SSHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=", secret: "W6ph5Mm5Pz8GgiULbPgzG37mj9g=" },
  { text: "admin pbkdf2_sha256$600000$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA=", secret: "aGFzaGhhc2hoYXNoaGFzaA=" },
  { text: "| root | *2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19 |", secret: "2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19" },
  { text: `${key.join("\n")}\n-----END OPENSSH PRIVATE KEY-----`, secret: "QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6nwFgh9R6" },
  {
    text: Buffer.from(`-----BEGIN OPENSSH PRIVATE KEY-----\n${key[0]}\n`).toString("base64"),
    secret: "LS0tLS1CRUdJTiBPUEVOU1NI",
  },
  {
    text: `GET /?k=${encodeURIComponent("-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEAx9")} HTTP/1.1`,
    secret: "MIIEowIBAAKCAQEAx9",
  },
  { text: "FUWS2LJNIJCUOSKOEBHVARKOKNJUQICQKJEVMQKUIUQEWRKZFUWS2LJN", secret: "FUWS2LJNIJCUOSKOEBHVARKO" },
  { text: "DB_\u001b[01;31m\u001b[KPASSWORD\u001b[m\u001b[K=hunter2o\n", secret: "hunter2o" },
  { text: "password\t= hunter2p", secret: "hunter2p" },
  { text: "redis-server --requirepass hunter2q", secret: "hunter2q" },
  { text: 'network={\n  psk="hunter2r"\n}', secret: "hunter2r" },
  { text: '<add key="DbPassword" value="hunter2s" />\n', secret: "hunter2s" },
  { text: xxd(`-----BEGIN OPENSSH PRIVATE KEY-----\n${key[0]}\n`), secret: "4547 494e" },
  { text: "ENV DB_PASSWORD hunter2t\n", secret: "hunter2t" },
  { text: "set -gx GITHUB_TOKEN hunter2u", secret: "hunter2u" },
  { text: "[smtp.example.com]:587 alice@example.com:hunter2v\n", secret: "hunter2v" },
  { text: "echo 'hunter2w' | sudo -S -u root id", secret: "hunter2w" },
  { text: "echo alice:hunter2x | sudo chpasswd", secret: "hunter2x" },
  { text: "htpasswd -b /etc/nginx/.htpasswd alice hunter2y", secret: "hunter2y" },
  { text: "cd /srv && export AWS_SECRET_ACCESS_KEY=hunter2z", secret: "hunter2z" },
  { text: "printf '%s\\n' hunter3a | tee /dev/null | sudo -S id", secret: "hunter3a" },
  { text: "awk 'BEGIN{print \"hunter3b\"}' | sudo -S id", secret: "hunter3b" },
  { text: "'password' => 'hunter3c',", secret: "hunter3c" },
  { text: "docker login -u bot -p hunter3d registry.example", secret: "hunter3d" },
  // Settings lines, which no command line holds.
  { text: "Password hunter3e\n", secret: "hunter3e" },
  { text: "    auth_pass hunter3f\n", secret: "hunter3f" },
  { text: "mc alias set backup https://s3.example.invalid AKIAEXAMPLE hunter3g", secret: "hunter3g" },
  { text: "aws configure set aws_secret_access_key hunter3h", secret: "hunter3h" },
  { text: "mysqladmin -u root password hunter3i", secret: "hunter3i" },
  { text: "kubectl create secret generic app --from-literal=db=hunter3j", secret: "hunter3j" },
  { text: "vault kv put secret/app db=hunter3k", secret: "hunter3k" },
  {
    text: "Private-Lines: 1\nAAAAIBY0h3Vu9GVyM2xpaGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6\nPrivate-MAC: 8d3f",
    secret: "AAAAIBY0h3Vu9GVyM2xp",
  },
  { text: "GET /login?password%3Dhunter3l HTTP/1.1", secret: "hunter3l" },
  { text: "db:\n  password: >-\n    hunter3m\n  user: app", secret: "hunter3m" },
  // A setting named by one member and given by another, as lists of variables give it.
  { text: "env:\n  - name: DB_PASSWORD\n    value: hunter3n\n  - name: MODE\n    value: x", secret: "hunter3n" },
  {
    text: '{"Parameter": {"Name": "/prod/db/password", "Type": "SecureString", "Value": "hunter3o"}}',
    secret: "hunter3o",
  },
];
