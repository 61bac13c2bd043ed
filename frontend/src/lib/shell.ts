/** `text` as one word of a POSIX shell. */
export const shellQuote = (text: string) => `'${text.replaceAll("'", "'\\''")}'`;

/** No quoting protects against these: a terminal acts on Ctrl+C or Enter before the shell sees the line. */
export const isTypeable = (command: string) => !/\p{Cc}/u.test(command);
