import { toast } from "sonner";
import { concatBytes, indexOfBytes } from "@/lib/bytes";
import { bytesOf, type OutputChunk } from "../output/chunk";
import type { TransferFilter } from "../output/pane-output";
import { Download } from "./download";
import type { Exchange } from "./exchange";
import { Upload } from "./upload";

const ascii = (text: string) => new TextEncoder().encode(text);

const signatures = [
  { kind: "sz", bytes: ascii("*\x18B00") },
  { kind: "rz", bytes: ascii("*\x18B01") },
  { kind: "trzsz", bytes: ascii("::TRZSZ:TRANSFER:S:") },
  { kind: "trzsz", bytes: ascii("::TRZSZ:TRANSFER:R:") },
] as const;
/** Each signature holds one of these, and most output neither. */
const telltales = ascii("\x18Z");
const longestSignature = Math.max(...signatures.map(({ bytes }) => bytes.length));
/** The signatures are ASCII, so a text holds one where its bytes do. */
const signatureTexts = signatures.map(({ bytes }) => String.fromCharCode(...bytes));

const debounceMs = 1500;
const interrupt = "\x03";
const zpad = 0x2a;
const nothing = new Uint8Array();
const lineEnd = ascii("\r\n");
/** What `sz` prints first, in case a shell is listening. */
const receiverCall = ascii("rz\r");

/** The output before a signature, without what already belongs to the transfer. */
function withoutLeadIn(bytes: Uint8Array): Uint8Array {
  const end = bytes.findLastIndex((byte) => byte !== zpad) + 1;
  const call = indexOfBytes(bytes, receiverCall, Math.max(0, end - receiverCall.length));
  return bytes.subarray(0, call < 0 ? end : call);
}

/** Notices the start of a file transfer in a remote pane's output, and hands the pane to it until it is over. */
export class TransferDetector implements TransferFilter {
  #exchange?: Exchange;
  /** The end of the output so far, in which a signature may have begun. */
  #tail: Uint8Array = nothing;
  #ignoreUntil = 0;

  constructor(
    private readonly paneId: string,
    /** Writes to the terminal, after the output that it has been given. */
    private readonly show: (text: string) => void,
    /** Says something to the user in the pane, on a line of its own. */
    private readonly notify: (line: string) => void,
  ) {}

  filter(chunk: OutputChunk): OutputChunk {
    if (typeof chunk === "string" && !this.#exchange && !this.#mayHoldSignature(chunk)) {
      this.#tail = concatBytes([this.#tail, bytesOf(chunk.slice(1 - longestSignature))]).slice(1 - longestSignature);
      return chunk;
    }
    return this.#filterBytes(bytesOf(chunk));
  }

  #filterBytes(chunk: Uint8Array): Uint8Array {
    const bytes = this.#exchange?.consume(chunk) ?? chunk;
    if (this.#exchange?.isOver) {
      // A session that ended, or was given up, repeats no header, so the next one starts a new transfer. Output that
      // showed a header to be text is given back with that header, which must not start another.
      this.#ignoreUntil = this.#exchange.endedAsText ? Date.now() + debounceMs : 0;
      this.#exchange = undefined;
    }
    return this.#exchange ? nothing : this.#detect(bytes);
  }

  takesInput(data: string): boolean {
    const exchange = this.#exchange;
    if (!exchange?.holdsInput) {
      exchange?.typedInto();
      return false;
    }
    if (data === interrupt) exchange.cancel();
    else exchange.heldBack();
    return true;
  }

  reset(): void {
    this.#exchange?.dispose();
    this.#exchange = undefined;
    this.#tail = nothing;
  }

  #detect(bytes: Uint8Array): Uint8Array {
    const seen = this.#tail.length;
    const recent = concatBytes([this.#tail, bytes]);
    this.#tail = recent.slice(1 - longestSignature);
    if (Date.now() < this.#ignoreUntil || !telltales.some((byte) => recent.includes(byte))) return bytes;

    for (const { kind, bytes: signature } of signatures) {
      const at = indexOfBytes(recent, signature, Math.max(0, seen + 1 - signature.length));
      if (at < 0) continue;
      this.#ignoreUntil = Date.now() + debounceMs;
      if (kind === "trzsz") {
        toast.info("检测到 trzsz 传输协议：请确认已使用内置 SFTP 双栏传输或经典 rz/sz ZMODEM 传输");
        return bytes;
      }
      const before = withoutLeadIn(recent.subarray(seen, at));
      this.#begin(kind, recent.slice(seen + before.length, at + signature.length));
      const after = this.#filterBytes(recent.subarray(at + signature.length));
      return concatBytes([before, kind === "rz" ? lineEnd : nothing, after]);
    }
    return bytes;
  }

  /** Whether the text, after what came before it, may start a transfer. It may say so wrongly, never miss one. */
  #mayHoldSignature(text: string): boolean {
    if (Date.now() < this.#ignoreUntil) return false;
    // Other bytes than ASCII become characters that no signature holds.
    const recent = String.fromCharCode(...this.#tail) + text;
    return signatureTexts.some((signature) => recent.includes(signature));
  }

  #begin(kind: "sz" | "rz", leadIn: Uint8Array): void {
    const exchange = new (kind === "sz" ? Download : Upload)(this.paneId, this.show, this.notify, leadIn);
    this.#exchange = exchange;
    this.#tail = nothing;
    exchange.start();
  }
}
