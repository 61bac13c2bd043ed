import { randomBase64Text } from "../../base64";
import type { DemoCommands } from "../../demo-seam";
import type { GenerateKeyRequest, SshKeyInfo } from "../../records";
import { nowSeconds, uniqueStamp } from "../clock";
import { demoCreatedAt, demoFingerprint, demoPublicKey } from "../identity";
import { orWithoutStorage, storedValue } from "./storage";

const demoKey: SshKeyInfo = {
  id: "demo-key-default",
  name: "id_ed25519",
  path: "~/.ssh/id_ed25519",
  publicKeyPath: "~/.ssh/id_ed25519.pub",
  algorithm: "ssh-ed25519",
  fingerprint: demoFingerprint,
  publicKey: demoPublicKey,
  encrypted: false,
  managed: false,
  createdAt: demoCreatedAt,
};

const storedKeys = storedValue<SshKeyInfo[] | null>("tessaron_web_ssh_keys_v1", null);

function saveDemoKeys(keys: SshKeyInfo[]): SshKeyInfo[] {
  orWithoutStorage(() => storedKeys.write(keys), null);
  return keys;
}

const loadDemoKeys = () => orWithoutStorage(storedKeys.read, null) ?? saveDemoKeys([demoKey]);

const keysExcept = (path: string) => loadDemoKeys().filter((key) => key.path !== path);

/** How a public key of each algorithm begins, and how many random characters follow. */
const rsa = { start: "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQ", length: 64 };
const rsa4096 = { algorithm: "ssh-rsa (4096)", ...rsa };
const keyShapes: Record<string, typeof rsa4096> = {
  ed25519: { algorithm: "ssh-ed25519", start: "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI", length: 36 },
  "ecdsa-p256": {
    algorithm: "ecdsa-sha2-nistp256",
    start: "ecdsa-sha2-nistp256 AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBB",
    length: 48,
  },
  "ecdsa-p384": {
    algorithm: "ecdsa-sha2-nistp384",
    start: "ecdsa-sha2-nistp384 AAAAE2VjZHNhLXNoYTItbmlzdHAzODQAAAAIbmlzdHAzODQAAABhB",
    length: 48,
  },
  rsa2048: { algorithm: "ssh-rsa (2048)", ...rsa },
};

/** A record that looks like a key. There is no private half, and no server would take it. */
function placeholderKey(request: GenerateKeyRequest): SshKeyInfo {
  const name = request.name.trim().replace(/[^A-Za-z0-9._-]/g, "_") || `key_${Date.now()}`;
  const path = request.saveToSshDir ? `~/.ssh/${name}` : `tessaron://keys/${name}`;
  const { algorithm, start, length } = keyShapes[request.algorithm] ?? rsa4096;
  return {
    id: `demo-key-${uniqueStamp().toString(36)}`,
    name,
    path,
    publicKeyPath: `${path}.pub`,
    algorithm,
    fingerprint: `SHA256:${randomBase64Text(43).replace(/[+/]/g, "A")}`,
    publicKey: `${start}${randomBase64Text(length)} ${request.comment?.trim() || "tessaron@user"}`,
    encrypted: Boolean(request.passphrase),
    managed: true,
    createdAt: nowSeconds(),
  };
}

export const sshKeyCommands: DemoCommands = {
  list_ssh_keys: loadDemoKeys,
  generate_ssh_key({ req }) {
    const key = placeholderKey(req);
    saveDemoKeys([key, ...keysExcept(key.path)]);
    return key;
  },
  delete_ssh_key: ({ path }) => void saveDemoKeys(keysExcept(path)),
};
