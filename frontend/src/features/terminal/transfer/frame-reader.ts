import { type Checksum, crc16, crc32 } from "./checksum";

export const frames = { zrqinit: 0, zrinit: 1, zsinit: 2, zfile: 4, zfin: 8, zdata: 10, zeof: 11 };

export type FrameEvent =
  | { kind: "header"; type: number; position: number }
  /** `type` is that of the header before it. */
  | { kind: "subpacket"; type: number; size: number; wantsAck: boolean }
  | { kind: "damaged"; type: number }
  | { kind: "cancel" };

const zpad = 0x2a;
const zdle = 0x18;
const [hexForm, crc16Form, crc32Form] = [0x42, 0x41, 0x43];
const [zcrce, zcrcq, zcrcw] = [0x68, 0x6a, 0x6b];
const rubouts: Record<number, number> = { 108: 0x7f, 109: 0xff };
const cancelRun = 5;
const headerBodySize = 5;
const hexHeaderDigits = 14;
const longestSubpacket = 8192;
const framesWithData = [frames.zsinit, frames.zfile, frames.zdata];

const isFlowControl = (byte: number) => (byte & 0x7f) === 0x11 || (byte & 0x7f) === 0x13;
const isLineEnd = (byte: number) => (byte & 0x7f) === 0x0d || (byte & 0x7f) === 0x0a;

/** Follows a ZMODEM stream byte by byte, so that it does not matter where the chunks were cut. Keeps no data. */
export class FrameReader {
  #state: "hunting" | "hex header" | "binary header" | "hex trailer" | "data" | "data checksum" = "hunting";
  /** What has been read of the current header or subpacket, unescaped. */
  readonly #piece = new Uint8Array(longestSubpacket + 1 + crc32.size);
  #length = 0;
  #dataSize = 0;
  #checksum: Checksum = crc16;
  #type = 0;
  #zdlesInARow = 0;
  /** The last byte that was no ZDLE. */
  #previous = 0;

  /** Gives what this byte completes. */
  read(byte: number): FrameEvent | undefined {
    if (isFlowControl(byte)) return;
    if (byte === zdle) return ++this.#zdlesInARow === cancelRun ? { kind: "cancel" } : undefined;
    const escaped = this.#zdlesInARow > 0;
    const afterZpad = this.#previous === zpad;
    this.#zdlesInARow = 0;
    this.#previous = byte;
    if (this.#state === "hunting") return escaped && afterZpad ? this.#beginHeader(byte) : undefined;
    if (this.#state === "hex header") return this.#readHexDigit(byte);
    if (this.#state === "hex trailer") {
      if (!escaped && isLineEnd(byte)) return;
      this.#state = "data";
    }
    if (this.#state === "data" && escaped && byte >= zcrce && byte <= zcrcw) return this.#endData(byte);
    return this.#readValue(escaped ? (rubouts[byte] ?? byte ^ 0x40) : byte);
  }

  #beginHeader(form: number): undefined {
    if (form !== hexForm && form !== crc16Form && form !== crc32Form) return;
    this.#state = form === hexForm ? "hex header" : "binary header";
    this.#checksum = form === crc32Form ? crc32 : crc16;
    this.#length = 0;
  }

  #readHexDigit(digit: number): FrameEvent | undefined {
    const at = this.#length++ >> 1;
    this.#piece[at] = (this.#piece[at] << 4) | Number.parseInt(String.fromCharCode(digit), 16);
    return this.#length === hexHeaderDigits ? this.#endHeader("hex trailer") : undefined;
  }

  #readValue(value: number): FrameEvent | undefined {
    this.#piece[this.#length++] = value;
    if (this.#state === "data") return this.#length > longestSubpacket ? this.#damaged() : undefined;
    if (this.#state === "data checksum") {
      return this.#length > this.#dataSize + this.#checksum.size ? this.#endSubpacket() : undefined;
    }
    return this.#length === headerBodySize + this.#checksum.size ? this.#endHeader("data") : undefined;
  }

  #endHeader(beforeData: "hex trailer" | "data"): FrameEvent | undefined {
    this.#state = "hunting";
    this.#length = 0;
    if (!this.#checksum.holds(this.#piece.subarray(0, headerBodySize + this.#checksum.size))) return;
    this.#type = this.#piece[0];
    if (framesWithData.includes(this.#type)) this.#state = beforeData;
    return { kind: "header", type: this.#type, position: new DataView(this.#piece.buffer).getUint32(1, true) };
  }

  #endData(end: number): undefined {
    this.#dataSize = this.#length;
    this.#piece[this.#length++] = end;
    this.#state = "data checksum";
  }

  #endSubpacket(): FrameEvent {
    if (!this.#checksum.holds(this.#piece.subarray(0, this.#length))) return this.#damaged();
    const end = this.#piece[this.#dataSize];
    this.#state = end === zcrce || end === zcrcw ? "hunting" : "data";
    this.#length = 0;
    return { kind: "subpacket", type: this.#type, size: this.#dataSize, wantsAck: end === zcrcq || end === zcrcw };
  }

  #damaged(): FrameEvent {
    this.#state = "hunting";
    return { kind: "damaged", type: this.#type };
  }
}
