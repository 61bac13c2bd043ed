/** Names that the demo's records, files and shell replies must agree on. */

export const serverName = "demo-prod-01";
export const serverFullName = `${serverName}.example.com`;
export const apiHost = "api.tessaron.example";
export const gatewayImage = "cr.example/tessaron/gw:2.4.1";

export const serverUser = "ops";
export const homeDir = "/home/ops";
export const projectDir = "/var/www/tessaron";
export const authorizedKeysPath = `${homeDir}/.ssh/authorized_keys`;

export const switchName = "core-switch-01";
export const switchAddress = "10.0.4.25";

export const demoPublicKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIPlaceholderDemoKeyForTessaron ops@workstation";
export const demoFingerprint = "SHA256:Dm7kQ2vXr9TzLb4NcW1yHs8PfJe5UaGo3RiV6nBx0K";
export const demoCreatedAt = 1_732_982_400;
