function tableOf(start: (byte: number) => number, step: (sum: number) => number): Int32Array {
  return Int32Array.from({ length: 256 }, (_, byte) => {
    let sum = start(byte);
    for (let bit = 0; bit < 8; bit++) sum = step(sum);
    return sum;
  });
}

const table16 = tableOf(
  (byte) => byte << 8,
  (sum) => (sum & 0x8000 ? (sum << 1) ^ 0x1021 : sum << 1) & 0xffff,
);
const table32 = tableOf(
  (byte) => byte,
  (sum) => (sum & 1 ? (sum >>> 1) ^ 0xedb88320 : sum >>> 1),
);

/** What a CRC-32 comes to over any bytes that are followed by their own. */
const residue32 = 0xdebb20e3 | 0;

export interface Checksum {
  /** In bytes. */
  size: number;
  /** Whether `bytes` end in the checksum of those before it. */
  holds(bytes: Uint8Array): boolean;
}

export const crc16: Checksum = {
  size: 2,
  holds: (bytes) => bytes.reduce((sum, byte) => ((sum << 8) & 0xffff) ^ table16[(sum >> 8) ^ byte], 0) === 0,
};

export const crc32: Checksum = {
  size: 4,
  holds(bytes) {
    let sum = -1;
    for (let at = 0; at < bytes.length; at++) sum = (sum >>> 8) ^ table32[(sum ^ bytes[at]) & 0xff];
    return sum === residue32;
  },
};
