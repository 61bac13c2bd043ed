/** Exactly `size` bytes of a service's log, every line different, with words that the highlighter marks. */
export function sampleLog(size: number): Buffer {
  const log = Buffer.alloc(size);
  const levels = ["INFO", "INFO", "INFO", "WARN", "INFO", "INFO", "INFO", "ERROR"];
  for (let line = 0, offset = 0; offset < size; line++) {
    const text = `${line} ${levels[line % 8]} 10.0.${line % 251}.7 GET /api/v1/orders/${line % 9973} 200 in ${line % 89} ms\r\n`;
    offset += log.write(text, offset, "latin1");
  }
  return log;
}
